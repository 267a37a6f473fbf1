// cookie_table.h: small 32-bit cookies that name live objects, for a DWORD context that must find
// its object again on every target (a pointer does not fit a DWORD on 64-bit ones).
#pragma once

#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win32.h"

template <typename T>
class CookieTable {
 public:
  // A cookie for item: never 0, never one still in use. 0 when the table has no room left.
  DWORD Add(T* item) noexcept {
    std::lock_guard<std::mutex> guard(m_Lock);
    try {
      for (;;) {
        if (++m_dwLast == 0) continue;
        if (m_Items.emplace(m_dwLast, item).second) return m_dwLast;
      }
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }

  void Remove(DWORD cookie) noexcept {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Items.erase(cookie);
  }

  // Runs action(item) for the cookie's item with the table locked, so that the item cannot be
  // removed meanwhile; false, and nothing run, for a cookie that names nothing.
  template <typename Action>
  bool With(DWORD cookie, Action&& action) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto found = m_Items.find(cookie);
    if (found == m_Items.end()) return false;
    action(*found->second);
    return true;
  }

 private:
  std::mutex m_Lock;
  std::unordered_map<DWORD, T*> m_Items;
  DWORD m_dwLast = 0;
};
