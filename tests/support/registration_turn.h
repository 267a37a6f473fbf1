// registration_turn.h: test cases that register classes, or write the log switch, take turns when their
// processes share a registry.
#pragma once

#include "platform/win32.h"

namespace znsshot::test {

// The turn every test that registers the product's module takes, whichever program it runs in.
inline constexpr char kModuleRegistrationTurn[] = "ZNSShotModuleRegistration";
// The turn of every test that writes the log switch's value, which each process reads once.
inline constexpr char kLogSwitchTurn[] = "ZNSShotLogSwitch";

#ifdef _WIN32
// Under Wine every test process shares the prefix's one registry, so cases that register the same
// classes take turns by a named mutex, even when CTest runs them side by side.
class RegistrationTurn {
 public:
  explicit RegistrationTurn(const char* name) : m_hMutex(CreateMutexA(nullptr, FALSE, name)) {
    if (m_hMutex) WaitForSingleObject(m_hMutex, INFINITE);
  }
  ~RegistrationTurn() {
    if (!m_hMutex) return;
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
  }
  RegistrationTurn(const RegistrationTurn&) = delete;
  RegistrationTurn& operator=(const RegistrationTurn&) = delete;

 private:
  HANDLE m_hMutex;
};
#else
// Each test process has a registry folder of its own.
class RegistrationTurn {
 public:
  explicit RegistrationTurn(const char*) {}
};
#endif

}  // namespace znsshot::test
