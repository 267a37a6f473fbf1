// loaded_module.h: the product's module loaded into the test process and reached through its
// exported entry points, as a COM runtime reaches a server.
#pragma once

#include "platform/com.h"
#include "platform/win32.h"
#include "support/loaded_server.h"

// The module's file: next to the test program on Windows, where LoadLibrary looks first; the full
// build path elsewhere.
inline const char* ZNSShotModulePath() {
  return ZNSSHOT_MODULE_PATH;
}

class LoadedModule : public znsshot::test::LoadedServer {
 public:
  LoadedModule() : LoadedServer(ZNSShotModulePath()) {}

  HRESULT Register() const { return Entry<HRESULT(STDAPICALLTYPE*)()>("DllRegisterServer")(); }
  HRESULT Unregister() const { return Entry<HRESULT(STDAPICALLTYPE*)()>("DllUnregisterServer")(); }
};
