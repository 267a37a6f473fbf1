// module.h: loading modules (shared libraries) by path, as LoadLibrary does.
#pragma once

#include "platform/posix/types.h"

struct PlatformModule;
typedef PlatformModule* HMODULE;
typedef HMODULE HINSTANCE;
typedef LONG_PTR (*FARPROC)();

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
