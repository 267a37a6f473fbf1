// registry_key.h: an owned registry key for writing registration entries.
#pragma once

#include <string>

#include "platform/win32.h"

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens subkey of parent for writing, creating it (and the keys above it) when missing.
  HRESULT Create(HKEY parent, const std::string& subkey);

  // A NULL name sets the key's default value.
  HRESULT SetString(const char* name, const std::string& value);
  HRESULT SetDword(const char* name, DWORD value);

  HKEY get() const { return m_hKey; }

 private:
  HKEY m_hKey = nullptr;
};

// Removes subkey of root with everything below it; a missing key counts as removed.
HRESULT DeleteKeyTree(HKEY root, const std::string& subkey);

HRESULT HResultFromStatus(LSTATUS status);
