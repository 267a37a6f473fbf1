// memory.cpp: IsBadReadPtr by reading one byte of every page with the fault signals caught.
#include "platform/posix/memory.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <mutex>

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS};
constexpr int kFaultSignalCount = sizeof(kFaultSignals) / sizeof(kFaultSignals[0]);

size_t PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// One probe at a time: the signal actions it installs belong to the whole process. The handler
// reads only these globals (no thread-local storage, which a loaded library may create lazily).
std::mutex g_probeMutex;
std::atomic<sigjmp_buf*> g_probeExit{nullptr};
std::atomic<pthread_t> g_prober{};
struct sigaction g_previous[kFaultSignalCount];

int SignalSlot(int signal) {
  return signal == SIGSEGV ? 0 : 1;
}

// A fault of any other thread, or one outside a probe, goes where it would have gone without us.
void ForwardFault(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = g_previous[SignalSlot(signal)];
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // Returning re-runs the faulting access, which then ends the process as it always would.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
  }
}

void OnFault(int signal, siginfo_t* info, void* context) {
  sigjmp_buf* probeExit = g_probeExit.load(std::memory_order_acquire);
  if (probeExit != nullptr && pthread_equal(g_prober.load(std::memory_order_relaxed), pthread_self())) {
    siglongjmp(*probeExit, 1);
  }
  ForwardFault(signal, info, context);
}

// While it lives, this thread's faults end its probe; everything is put back as it was after.
class FaultCatcher {
 public:
  FaultCatcher() : m_lock(g_probeMutex) {
    struct sigaction catcher = {};
    catcher.sa_sigaction = OnFault;
    catcher.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&catcher.sa_mask);
    for (int i = 0; i < kFaultSignalCount; ++i) {
      m_installed[i] = sigaction(kFaultSignals[i], &catcher, &g_previous[i]) == 0;
    }
  }

  ~FaultCatcher() {
    for (int i = 0; i < kFaultSignalCount; ++i) {
      if (m_installed[i]) sigaction(kFaultSignals[i], &g_previous[i], nullptr);
    }
  }

  FaultCatcher(const FaultCatcher&) = delete;
  FaultCatcher& operator=(const FaultCatcher&) = delete;

  bool Ready() const { return m_installed[0] && m_installed[1]; }

 private:
  std::lock_guard<std::mutex> m_lock;
  bool m_installed[kFaultSignalCount] = {};
};

// A fault while the signal is blocked would end the process instead of reaching the catcher.
void UnblockFaultSignals() {
  sigset_t faults;
  sigemptyset(&faults);
  for (int signal : kFaultSignals) sigaddset(&faults, signal);
  pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
}

// The read must happen even where a sanitizer would object to the address: answering is the point.
__attribute__((no_sanitize("address", "thread"))) void TouchEveryPage(uintptr_t first, uintptr_t last) {
  const uintptr_t pageMask = ~static_cast<uintptr_t>(PageSize() - 1);
  for (uintptr_t address = first;;) {
    static_cast<void>(*reinterpret_cast<const volatile char*>(address));
    const uintptr_t nextPage = (address & pageMask) + PageSize();
    if (nextPage == 0 || nextPage > last) return;
    address = nextPage;
  }
}

bool EveryPageReadable(uintptr_t first, uintptr_t last) {
  FaultCatcher catcher;
  if (!catcher.Ready()) return false;
  sigjmp_buf probeExit;
  // The mask saved here (with the caller's blocked signals) is the one a caught fault restores.
  if (sigsetjmp(probeExit, 1) != 0) {
    g_probeExit.store(nullptr, std::memory_order_release);
    return false;
  }
  sigset_t callersMask;
  pthread_sigmask(SIG_SETMASK, nullptr, &callersMask);
  g_prober.store(pthread_self(), std::memory_order_relaxed);
  g_probeExit.store(&probeExit, std::memory_order_release);
  UnblockFaultSignals();
  TouchEveryPage(first, last);
  g_probeExit.store(nullptr, std::memory_order_release);
  pthread_sigmask(SIG_SETMASK, &callersMask, nullptr);
  return true;
}

}  // namespace

BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb) {
  if (ucb == 0) return FALSE;
  if (lp == nullptr) return TRUE;
  const uintptr_t first = reinterpret_cast<uintptr_t>(lp);
  const uintptr_t last = first + (ucb - 1);
  if (last < first) return TRUE;
  const int savedErrno = errno;
  const bool readable = EveryPageReadable(first, last);
  errno = savedErrno;
  return readable ? FALSE : TRUE;
}
