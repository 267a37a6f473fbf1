// dll_entry.cpp: the module's entry point, which keeps the module handle and runs every template's
// initialisation routine with TRUE on load and FALSE on unload.
#include "baseclasses/dll_entry.h"

#include "baseclasses/factory_template.h"

HINSTANCE g_hInst = nullptr;

namespace {

void RunInitRoutines(BOOL bLoading) {
  for (int i = 0; i < g_cTemplates; ++i) {
    const CFactoryTemplate& entry = g_Templates[i];
    if (entry.m_lpfnInit) entry.m_lpfnInit(bLoading, entry.m_ClsID);
  }
}

}  // namespace

#ifdef _WIN32

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pv) {
  switch (dwReason) {
    case DLL_PROCESS_ATTACH:
      // Thread notifications stay on: the statically linked C runtime needs them for its
      // per-thread data.
      g_hInst = hInstance;
      RunInitRoutines(TRUE);
      break;
    case DLL_PROCESS_DETACH:
      RunInitRoutines(FALSE);
      break;
  }
  return TRUE;
}

#else

// The shared object's constructor and destructor play the loader's attach and detach.
__attribute__((constructor)) static void ModuleLoaded() {
  // This module's handle, found from an address inside it; no reference is taken, or the module
  // could never be unloaded.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&g_hInst), &g_hInst);
  RunInitRoutines(TRUE);
}

__attribute__((destructor)) static void ModuleUnloaded() {
  RunInitRoutines(FALSE);
}

#endif
