// module.cpp: LoadLibrary and its companions over the dynamic loader; a module handle is the
// address where the module is mapped, as on Windows.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/win32.h"

namespace {

HMODULE ToModule(const void* base) {
  return reinterpret_cast<HMODULE>(const_cast<void*>(base));
}

// The base address of the object that a loader handle stands for, found through an address inside
// it: its dynamic section.
HMODULE BaseOfLoaderHandle(void* handle) {
  link_map* map = nullptr;
  Dl_info info;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || dladdr(map->l_ld, &info) == 0) {
    return nullptr;
  }
  return ToModule(info.dli_fbase);
}

HMODULE MainProgram() {
  static const HMODULE base = [] {
    void* self = dlopen(nullptr, RTLD_NOW);
    const HMODULE found = self != nullptr ? BaseOfLoaderHandle(self) : nullptr;
    if (self != nullptr) dlclose(self);
    return found;
  }();
  return base;
}

// One more loader reference to the module mapped at `module`, or null when nothing is mapped there.
// The caller closes it.
void* OpenLoaded(HMODULE module, int extraFlags = 0) {
  if (module == nullptr) return nullptr;
  if (module == MainProgram()) return dlopen(nullptr, RTLD_NOW);
  Dl_info info;
  if (dladdr(module, &info) == 0 || info.dli_fbase != module || info.dli_fname == nullptr) return nullptr;
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | extraFlags);
}

struct LoaderHandleCloser {
  void operator()(void* handle) const { dlclose(handle); }
};
using LoaderHandle = std::unique_ptr<void, LoaderHandleCloser>;

struct MallocFree {
  void operator()(char* p) const { std::free(p); }
};

// Copies text the way GetModuleFileNameA does: cut to size - 1 characters plus the zero, and then
// the result is `size` itself.
DWORD CopyModuleName(const char* name, LPSTR buffer, DWORD size) {
  if (size == 0) return 0;
  const size_t length = std::strlen(name);
  if (length >= size) {
    std::memcpy(buffer, name, size - 1);
    buffer[size - 1] = '\0';
    return size;
  }
  std::memcpy(buffer, name, length + 1);
  return static_cast<DWORD>(length);
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
  if (lpLibFileName == nullptr) return nullptr;
  // A path is made absolute first, so that the module's own file name reads as a full path later.
  std::unique_ptr<char, MallocFree> resolved;
  if (std::strchr(lpLibFileName, '/') != nullptr) {
    resolved.reset(realpath(lpLibFileName, nullptr));
    if (!resolved) return nullptr;
  }
  void* handle = dlopen(resolved ? resolved.get() : lpLibFileName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  // The loader reference taken here is the one FreeLibrary gives back.
  const HMODULE module = BaseOfLoaderHandle(handle);
  if (module == nullptr) dlclose(handle);
  return module;
}

BOOL FreeLibrary(HMODULE hLibModule) {
  void* handle = OpenLoaded(hLibModule);
  if (handle == nullptr) return FALSE;
  dlclose(handle);
  if (hLibModule != MainProgram()) dlclose(handle);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // Lookup by ordinal (a value below 64 K in place of the name) has no meaning here.
  if (reinterpret_cast<uintptr_t>(lpProcName) <= 0xFFFF) return nullptr;
  LoaderHandle handle(OpenLoaded(hModule));
  if (!handle) return nullptr;
  void* symbol = dlsym(handle.get(), lpProcName);
  // dlsym also searches the module's dependencies; Windows looks at the module's own exports only.
  Dl_info info;
  if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fbase != hModule) return nullptr;
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (lpModuleName == nullptr) return MainProgram();
  LoaderHandle handle(dlopen(lpModuleName, RTLD_NOW | RTLD_NOLOAD));
  return handle ? BaseOfLoaderHandle(handle.get()) : nullptr;
}

BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
  if (phModule == nullptr) return FALSE;
  HMODULE module = nullptr;
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    Dl_info info;
    if (dladdr(lpModuleName, &info) != 0) module = ToModule(info.dli_fbase);
  } else {
    module = GetModuleHandleA(lpModuleName);
  }
  *phModule = module;
  if (module == nullptr) return FALSE;
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) return TRUE;
  // The caller now holds a reference, as after LoadLibrary; pinning makes it permanent.
  const int extraFlags = (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) ? RTLD_NODELETE : 0;
  return OpenLoaded(module, extraFlags) != nullptr ? TRUE : FALSE;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (lpFilename == nullptr) return 0;
  if (hModule == nullptr || hModule == MainProgram()) {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length < 0) return 0;
    path[length] = '\0';
    return CopyModuleName(path, lpFilename, nSize);
  }
  Dl_info info;
  if (dladdr(hModule, &info) == 0 || info.dli_fbase != hModule || info.dli_fname == nullptr) return 0;
  return CopyModuleName(info.dli_fname, lpFilename, nSize);
}

// Modules get no thread notifications here at all.
BOOL DisableThreadLibraryCalls(HMODULE hLibModule) {
  return hLibModule != nullptr ? TRUE : FALSE;
}
