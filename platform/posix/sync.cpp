// sync.cpp: re-entrant critical sections, events with timed waits, thread identity.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "handle_object.h"
#include "platform/posix/clock.h"
#include "platform/posix/sync.h"

namespace {

// Builds Win32-style critical sections, events and thread ids on pthread mutexes, condition
// variables and the kernel's thread id. A critical section pairs a plain mutex with an owner tag
// and a count, which is what lets its holder enter again without deadlock. Events live behind
// handles: creation inserts a shared object, and the calls that set, reset or wait on it look the
// handle up first. The thread id underlies it all, since the owner tag is that id stored as a
// pointer-sized value.
HANDLE CurrentThreadTag() {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
}

HANDLE OwnerOf(const CRITICAL_SECTION* section) {
  return __atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED);
}

// Call only with LockMutex held. RecursionCount is a plain field because only the holder touches
// it, while OwningThread is atomic because other threads read it without the mutex.
void TakeOwnership(CRITICAL_SECTION* section) {
  __atomic_store_n(&section->OwningThread, CurrentThreadTag(), __ATOMIC_RELAXED);
  section->RecursionCount = 1;
}

class EventObject : public HandleObject {
 public:
  static constexpr HandleKind kKind = HandleKind::kEvent;

  EventObject(bool manualReset, bool signalled)
      : HandleObject(kKind), m_manualReset(manualReset), m_signalled(signalled) {}

  void Set() {
    {
      // The flag changes under the lock so that no waiter can test it, miss the change and then
      // sleep through the notification.
      std::lock_guard<std::mutex> guard(m_lock);
      m_signalled = true;
    }
    // An auto-reset event wakes one waiter, which takes the signal; should more wake spuriously,
    // the others find it taken and wait on.
    if (m_manualReset) {
      m_changed.notify_all();
    } else {
      m_changed.notify_one();
    }
  }

  void Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_signalled = false;
  }

  DWORD Wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> guard(m_lock);
    auto isSignalled = [this] { return m_signalled; };
    if (milliseconds == INFINITE) {
      m_changed.wait(guard, isSignalled);
    } else {
      // One deadline is fixed up front, so spurious wakeups do not lengthen the wait. With 0
      // milliseconds this is a poll: a signalled event still gives WAIT_OBJECT_0, since the
      // predicate is tested before any sleep.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
      if (!m_changed.wait_until(guard, deadline, isSignalled)) return WAIT_TIMEOUT;
    }
    // Still under the lock, so one signal of an auto-reset event satisfies exactly one wait.
    if (!m_manualReset) m_signalled = false;
    return WAIT_OBJECT_0;
  }

 private:
  const bool m_manualReset;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_signalled;
};

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutex_init(&lpCriticalSection->LockMutex, nullptr);
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = nullptr;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutex_destroy(&lpCriticalSection->LockMutex);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Only this thread ever stores its own id, so seeing it means this thread holds the section.
  if (OwnerOf(lpCriticalSection) == CurrentThreadTag()) {
    ++lpCriticalSection->RecursionCount;
    return;
  }
  pthread_mutex_lock(&lpCriticalSection->LockMutex);
  TakeOwnership(lpCriticalSection);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (OwnerOf(lpCriticalSection) == CurrentThreadTag()) {
    ++lpCriticalSection->RecursionCount;
    return TRUE;
  }
  if (pthread_mutex_trylock(&lpCriticalSection->LockMutex) != 0) return FALSE;
  TakeOwnership(lpCriticalSection);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (OwnerOf(lpCriticalSection) != CurrentThreadTag()) return;
  // After two enters the count is 2: the first leave brings it to 1 and keeps the mutex, the
  // second brings it to 0 and goes on to release it.
  if (--lpCriticalSection->RecursionCount > 0) return;
  // The tag must be cleared before the unlock. Done afterwards, it could wipe out the tag of a
  // thread that had just acquired the mutex.
  __atomic_store_n(&lpCriticalSection->OwningThread, nullptr, __ATOMIC_RELAXED);
  pthread_mutex_unlock(&lpCriticalSection->LockMutex);
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) {
  // Named events are refused, not silently created as private ones.
  if (lpName != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  std::shared_ptr<EventObject> event;
  try {
    event = std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return InsertHandle(std::move(event));
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
  std::shared_ptr<EventObject> event = FindHandleOf<EventObject>(hEvent);
  if (!event) return FALSE;
  event->Set();
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
  std::shared_ptr<EventObject> event = FindHandleOf<EventObject>(hEvent);
  if (!event) return FALSE;
  event->Reset();
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  // The current process's own handle: it is signalled when the process ends, so never for its own
  // threads.
  if (hHandle == INVALID_HANDLE_VALUE) {
    do {
      Sleep(dwMilliseconds);
    } while (dwMilliseconds == INFINITE);
    return WAIT_TIMEOUT;
  }
  // The shared pointer keeps the event alive for the whole wait, even if its handle is removed
  // meanwhile.
  std::shared_ptr<EventObject> event = FindHandleOf<EventObject>(hHandle);
  if (!event) return WAIT_FAILED;
  return event->Wait(dwMilliseconds);
}

DWORD WINAPI GetCurrentThreadId() {
  // Kernel thread ids are positive and fit 32 bits; asked once per thread.
  thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}
