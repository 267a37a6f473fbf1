// handle.cpp: the handle table, CloseHandle and the thread's last error.
#include <mutex>
#include <new>
#include <unordered_map>

#include "handle_object.h"
#include "platform/posix/handle.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

class HandleTable {
 public:
  HANDLE Insert(std::shared_ptr<HandleObject> object) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Multiples of 4 from 4 up, as Windows hands them out: never NULL nor INVALID_HANDLE_VALUE.
    m_next += 4;
    m_objects.emplace(m_next, std::move(object));
    return reinterpret_cast<HANDLE>(m_next);
  }

  std::shared_ptr<HandleObject> Find(HANDLE handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_objects.find(reinterpret_cast<uintptr_t>(handle));
    return found == m_objects.end() ? nullptr : found->second;
  }

  // The object leaves the table here but is destroyed by the caller, outside the lock.
  std::shared_ptr<HandleObject> Remove(HANDLE handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == m_objects.end()) return nullptr;
    std::shared_ptr<HandleObject> object = std::move(found->second);
    m_objects.erase(found);
    return object;
  }

 private:
  std::mutex m_lock;
  uintptr_t m_next = 0;
  std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> m_objects;
};

// Never destroyed: handles may still be closed from static destructors of other files.
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<HandleObject> object) noexcept {
  try {
    return Table().Insert(std::move(object));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

std::shared_ptr<HandleObject> FindHandle(HANDLE handle) noexcept {
  return Table().Find(handle);
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  // The value is also the current process's own handle, which Windows closes without effect.
  if (hObject == INVALID_HANDLE_VALUE) return TRUE;
  if (!Table().Remove(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetLastError() {
  return t_lastError;
}

void WINAPI SetLastError(DWORD dwErrCode) {
  t_lastError = dwErrCode;
}
