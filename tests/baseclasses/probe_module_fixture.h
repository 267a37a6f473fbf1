// probe_module_fixture.h: the probe module loaded into the test process, reached through its
// exported entry points as a COM runtime reaches a server.
#pragma once

#include <string>

#include "platform/com.h"
#include "platform/com_ptr.h"
#include "platform/win32.h"
#include "probe.h"

// The module's file: next to the test program on Windows, where LoadLibrary looks first; the full
// build path elsewhere.
inline const char* ProbeModulePath() {
  return PROBE_MODULE_PATH;
}

class LoadedProbeModule {
 public:
  LoadedProbeModule() : m_hModule(LoadLibraryA(ProbeModulePath())) {}
  ~LoadedProbeModule() {
    if (m_hModule) FreeLibrary(m_hModule);
  }
  LoadedProbeModule(const LoadedProbeModule&) = delete;
  LoadedProbeModule& operator=(const LoadedProbeModule&) = delete;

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

// The probe's event log as text.
inline std::string EventsOf(IProbe* probe) {
  char text[1024] = {};
  return SUCCEEDED(probe->GetEvents(text, sizeof(text))) ? std::string(text) : std::string("<no events>");
}
