// loaded_module.h: the product's module loaded into the test process and reached through its
// exported entry points, as a COM runtime reaches a server.
#pragma once

#include <string>

#include "platform/com.h"
#include "platform/com_ptr.h"
#include "platform/win32.h"

// The module's file: next to the test program on Windows, where LoadLibrary looks first; the full
// build path elsewhere.
inline const char* ZNSShotModulePath() {
  return ZNSSHOT_MODULE_PATH;
}

class LoadedModule {
 public:
  LoadedModule() : m_hModule(LoadLibraryA(ZNSShotModulePath())) {}
  ~LoadedModule() {
    if (m_hModule) FreeLibrary(m_hModule);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  HMODULE Handle() const { return m_hModule; }

  template <typename Function>
  Function Entry(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_hModule, name)));
  }

  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const {
    return Entry<LPFNGETCLASSOBJECT>("DllGetClassObject")(clsid, riid, ppv);
  }
  HRESULT CanUnloadNow() const { return Entry<LPFNCANUNLOADNOW>("DllCanUnloadNow")(); }
  HRESULT Register() const { return Entry<HRESULT(STDAPICALLTYPE*)()>("DllRegisterServer")(); }
  HRESULT Unregister() const { return Entry<HRESULT(STDAPICALLTYPE*)()>("DllUnregisterServer")(); }

  std::string FileName() const {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(m_hModule, path, MAX_PATH);
    return std::string(path, length < MAX_PATH ? length : 0);
  }

  // An object of the class through the module's own class factory.
  template <typename Interface>
  HRESULT Create(REFCLSID clsid, REFIID riid, ComPtr<Interface>* object) const {
    ComPtr<IClassFactory> factory;
    HRESULT hr = GetClassObject(clsid, IID_IClassFactory, factory.OutVoid());
    return FAILED(hr) ? hr : factory->CreateInstance(nullptr, riid, object->OutVoid());
  }

 private:
  HMODULE m_hModule;
};
