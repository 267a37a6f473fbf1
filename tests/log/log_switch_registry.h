// log_switch_registry.h: writes and removes the log switch value for the log switch tests.
#pragma once

#include <vector>

#include "log/dump_message_switch.h"
#include "platform/win32.h"

// The key path without its trailing backslash, to show that the reader's spelling opens it.
inline constexpr const char kDumpMessageKeyPath[] = "Software\\Zenfor\\ZNSSHOT";

inline bool CreateDumpMessageKey(HKEY* key) {
  return RegCreateKeyExA(HKEY_CURRENT_USER, kDumpMessageKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_SET_VALUE, nullptr, key, nullptr) == ERROR_SUCCESS;
}

inline bool WriteDumpMessageValue(DWORD type, const std::vector<BYTE>& data) {
  HKEY key = nullptr;
  if (!CreateDumpMessageKey(&key)) return false;
  const bool written = RegSetValueExA(key, kDumpMessageValue, 0, type, data.data(),
                                      static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

inline bool RemoveDumpMessageKey() {
  const LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, kDumpMessageKeyPath);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}
