// class_keys.h: the class and filter-category keys a registered module writes, read back as a test does.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/dshow.h"
#include "platform/guid_text.h"

namespace znsshot::test {

inline std::string ClassKey(REFCLSID clsid) {
  return "CLSID\\" + PlatformGuidToString(clsid);
}

inline std::string CategoryEntryKey(REFCLSID clsid) {
  return ClassKey(CLSID_LegacyAmFilterCategory) + "\\Instance\\" + PlatformGuidToString(clsid);
}

inline bool KeyExists(const std::string& subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The value as it is stored, REG_SZ text or REG_DWORD number; nullopt when missing or of another type.
template <typename T>
std::optional<T> ReadValue(const std::string& subkey, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  BYTE data[1024] = {};
  DWORD size = sizeof(data) - 1;
  DWORD type = REG_NONE;
  LSTATUS status = RegQueryValueExA(key, name, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  if constexpr (std::is_same_v<T, DWORD>) {
    if (type != REG_DWORD || size != sizeof(DWORD)) return std::nullopt;
    DWORD value;
    std::memcpy(&value, data, sizeof(value));
    return value;
  } else {
    if (type != REG_SZ) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data));
  }
}

}  // namespace znsshot::test
