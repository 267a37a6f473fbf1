// registration.cpp: registers and removes the module's classes as COM servers and DirectShow filters.
#include "baseclasses/registration.h"

#include <new>
#include <string>

#include "baseclasses/dll_entry.h"
#include "baseclasses/factory_template.h"
#include "baseclasses/filter_registrar.h"
#include "baseclasses/registry_key.h"
#include "baseclasses/text_conversion.h"
#include "platform/guid_text.h"

namespace {

// Writes and removes the registry entries by which COM finds the module's classes, and registers
// those with setup data as filters. AMovieDllRegisterServer2 walks g_Templates with one
// FilterRegistrar for the whole run, while the two setup functions handle a single class; both
// routes end in the same key helpers. Registering stops at the first failure, removing carries on
// past it. String work can throw, so each exported function turns std::bad_alloc into
// E_OUTOFMEMORY.
std::string ServerKeyPath(REFCLSID clsid) {
  return "CLSID\\" + PlatformGuidToString(clsid);
}

HRESULT RegisterServerKeys(REFCLSID clsid, const std::string& description, const std::string& path,
                           const std::string& threadingModel, const std::string& serverType) {
  RegistryKey classKey;
  HRESULT hr = classKey.Create(HKEY_CLASSES_ROOT, ServerKeyPath(clsid));
  if (SUCCEEDED(hr)) hr = classKey.SetString(nullptr, description);
  if (FAILED(hr)) return hr;

  RegistryKey serverKey;
  // Created relative to classKey, which must therefore still be open. The default serverType gives
  // CLSID\{...}\InprocServer32.
  hr = serverKey.Create(classKey.get(), serverType);
  if (SUCCEEDED(hr)) hr = serverKey.SetString(nullptr, path);
  if (SUCCEEDED(hr)) hr = serverKey.SetString("ThreadingModel", threadingModel);
  return hr;
}

HRESULT UnregisterServerKeys(REFCLSID clsid) {
  return DeleteKeyTree(HKEY_CLASSES_ROOT, ServerKeyPath(clsid));
}

HRESULT ModulePath(std::string* path) {
  char buffer[MAX_PATH];
  DWORD length = GetModuleFileNameA(g_hInst, buffer, MAX_PATH);
  if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
  // A path that does not fit is cut and reported with the full buffer size as its length, so a
  // length of MAX_PATH means a truncated path, which must not be registered.
  if (length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  path->assign(buffer, length);
  return S_OK;
}

HRESULT RegisterTemplates(FilterRegistrar& filters) {
  std::string path;
  HRESULT hr = ModulePath(&path);
  if (FAILED(hr)) return hr;
  for (int i = 0; i < g_cTemplates; ++i) {
    const CFactoryTemplate& entry = g_Templates[i];
    hr = RegisterServerKeys(*entry.m_ClsID, NarrowText(entry.m_Name), path, "Both", "InprocServer32");
    if (SUCCEEDED(hr) && entry.m_pAMovieSetup_Filter)
      hr = filters.Register(*entry.m_ClsID, *entry.m_pAMovieSetup_Filter);
    // Entries already written stay in place; a removal run can clear them, as it accepts classes
    // that were only partly registered.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Removes as much as it can and reports the first failure.
HRESULT UnregisterTemplates(FilterRegistrar& filters) {
  HRESULT first = S_OK;
  // Stores a failure only while first still holds a success, so later failures cannot replace it.
  auto keep = [&first](HRESULT hr) {
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  };
  for (int i = 0; i < g_cTemplates; ++i) {
    const CFactoryTemplate& entry = g_Templates[i];
    // The filter entry goes before the server keys, the reverse of the order in RegisterTemplates.
    if (entry.m_pAMovieSetup_Filter) keep(filters.Unregister(*entry.m_ClsID));
    keep(UnregisterServerKeys(*entry.m_ClsID));
  }
  return first;
}

}  // namespace

STDAPI AMovieDllRegisterServer2(BOOL bRegister) {
  try {
    HRESULT hr = S_OK;
    std::unique_ptr<FilterRegistrar> filters = OpenFilterRegistrar(&hr);
    if (!filters) return hr;
    hr = bRegister ? RegisterTemplates(*filters) : UnregisterTemplates(*filters);
    // A registration that fails leaves nothing of itself behind; a removal keeps what it removed.
    if (SUCCEEDED(hr) || !bRegister) {
      const HRESULT committed = filters->Commit();
      if (SUCCEEDED(hr)) hr = committed;
    }
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDAPI AMovieSetupRegisterServer(CLSID clsServer, LPCWSTR szDescription, LPCWSTR szFileName,
                                 LPCWSTR szThreadingModel, LPCWSTR szServerType) {
  if (!szDescription || !szFileName || !szThreadingModel || !szServerType) return E_POINTER;
  try {
    return RegisterServerKeys(clsServer, NarrowText(szDescription), NarrowText(szFileName),
                              NarrowText(szThreadingModel), NarrowText(szServerType));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDAPI AMovieSetupUnregisterServer(CLSID clsServer) {
  try {
    return UnregisterServerKeys(clsServer);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
