// loaded_server.h: a COM server module loaded into the test process and reached through its
// exported entry points, as a COM runtime reaches a server.
#pragma once

#include <string>

#include "platform/com.h"
#include "platform/com_ptr.h"
#include "platform/win32.h"

namespace znsshot::test {

class LoadedServer {
 public:
  explicit LoadedServer(const char* path) : m_hModule(LoadLibraryA(path)) {}
  ~LoadedServer() {
    if (m_hModule) FreeLibrary(m_hModule);
  }
  LoadedServer(const LoadedServer&) = delete;
  LoadedServer& operator=(const LoadedServer&) = delete;

  HMODULE Handle() const { return m_hModule; }

  template <typename Function>
  Function Entry(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_hModule, name)));
  }

  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const {
    return Entry<LPFNGETCLASSOBJECT>("DllGetClassObject")(clsid, riid, ppv);
  }
  HRESULT CanUnloadNow() const { return Entry<LPFNCANUNLOADNOW>("DllCanUnloadNow")(); }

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

}  // namespace znsshot::test
