// registry_key.cpp: an owned registry key for writing registration entries.
#include "baseclasses/registry_key.h"

// Wraps the registry calls so that they report HRESULTs, with RegistryKey owning one open handle.
// Create has to succeed before SetString and SetDword, which write through that handle.
// DeleteKeyTree works from a root and a path and needs no RegistryKey.
HRESULT HResultFromStatus(LSTATUS status) {
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

RegistryKey::~RegistryKey() {
  if (m_hKey) RegCloseKey(m_hKey);
}

// The object can be used again for another key. The old handle is cleared as well as closed, so a
// failed create does not leave it for the destructor to close twice.
HRESULT RegistryKey::Create(HKEY parent, const std::string& subkey) {
  if (m_hKey) {
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
  }
  return HResultFromStatus(RegCreateKeyExA(parent, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_WRITE, nullptr, &m_hKey, nullptr));
}

HRESULT RegistryKey::SetString(const char* name, const std::string& value) {
  // REG_SZ data carries its terminating zero.
  return HResultFromStatus(RegSetValueExA(m_hKey, name, 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(value.c_str()),
                                          static_cast<DWORD>(value.size() + 1)));
}

HRESULT RegistryKey::SetDword(const char* name, DWORD value) {
  return HResultFromStatus(
      RegSetValueExA(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)));
}

HRESULT DeleteKeyTree(HKEY root, const std::string& subkey) {
  LSTATUS status = RegDeleteTreeA(root, subkey.c_str());
  if (status == ERROR_FILE_NOT_FOUND) return S_OK;
  if (status != ERROR_SUCCESS) return HResultFromStatus(status);
  // RegDeleteTree's contract promises the key's contents; RegDeleteKey makes sure of the key itself.
  status = RegDeleteKeyA(root, subkey.c_str());
  // Not found here means that RegDeleteTreeA already took the key along with its contents.
  return status == ERROR_FILE_NOT_FOUND ? S_OK : HResultFromStatus(status);
}
