// com.cpp: the COM runtime of the Linux target: the task allocator, per-thread apartment counts,
// in-process object creation through the registry, and GUID strings.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "platform/com.h"
#include "platform/guid_text.h"
#include "platform/win32.h"

namespace {

struct Apartment {
  ULONG count = 0;
  DWORD model = 0;
};
thread_local Apartment t_apartment;

struct RegistryKeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

// The module file registered for the class: the default value of
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32. False when the class is not registered.
bool FindInprocServer(REFCLSID rclsid, std::string* path) {
  const std::string subkey = "CLSID\\" + PlatformGuidToString(rclsid) + "\\InprocServer32";
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegistryKey key(opened);
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) {
    return false;
  }
  std::string value(size, '\0');
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  value.resize(std::min<size_t>(size, value.size()));
  // The stored string may or may not carry its terminating zero.
  while (!value.empty() && value.back() == '\0') value.pop_back();
  if (value.empty()) return false;
  *path = std::move(value);
  return true;
}

HRESULT GetInprocClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  std::string path;
  if (!FindInprocServer(rclsid, &path)) return REGDB_E_CLASSNOTREG;
  // Modules loaded for a class stay loaded for the life of the process.
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) return CO_E_DLLNOTFOUND;
  // Through the generic function type, as every caller of GetProcAddress does.
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
  if (getClassObject == nullptr) {
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  return getClassObject(rclsid, riid, ppv);
}

}  // namespace

LPVOID CoTaskMemAlloc(SIZE_T cb) {
  return std::malloc(cb);
}

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  return std::realloc(pv, cb);
}

void CoTaskMemFree(LPVOID pv) {
  std::free(pv);
}

HRESULT CoInitialize(LPVOID pvReserved) {
  return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved != nullptr) return E_INVALIDARG;
  const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  if (t_apartment.count > 0 && t_apartment.model != model) return RPC_E_CHANGED_MODE;
  t_apartment.model = model;
  return ++t_apartment.count == 1 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (t_apartment.count > 0) --t_apartment.count;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  try {
    return GetInprocClassObject(rclsid, riid, ppv);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr =
      CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  return hr;
}

// Nothing is unloaded: the modules stay for the life of the process.
void CoFreeUnusedLibraries() {}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  constexpr int kChars = static_cast<int>(kPlatformGuidTextLength) + 1;
  if (lpsz == nullptr || cchMax < kChars) return 0;
  char text[kPlatformGuidTextLength + 1];
  PlatformGuidToText(rguid, text);
  for (int i = 0; i < kChars; ++i) lpsz[i] = static_cast<OLECHAR>(text[i]);
  return kChars;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  if (lplpsz == nullptr) return E_INVALIDARG;
  constexpr int kChars = static_cast<int>(kPlatformGuidTextLength) + 1;
  *lplpsz = static_cast<LPOLESTR>(CoTaskMemAlloc(kChars * sizeof(OLECHAR)));
  if (*lplpsz == nullptr) return E_OUTOFMEMORY;
  StringFromGUID2(rclsid, *lplpsz, kChars);
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (pclsid == nullptr) return E_INVALIDARG;
  if (lpsz == nullptr) return CO_E_CLASSSTRING;
  // Only the braced form is read; it is plain ASCII, so anything wider or longer is refused.
  char text[kPlatformGuidTextLength + 1];
  size_t length = 0;
  for (; lpsz[length] != 0; ++length) {
    if (length == kPlatformGuidTextLength || lpsz[length] < 0 || lpsz[length] > 0x7F) return CO_E_CLASSSTRING;
    text[length] = static_cast<char>(lpsz[length]);
  }
  return PlatformGuidFromString(std::string_view(text, length), pclsid) ? S_OK : CO_E_CLASSSTRING;
}
