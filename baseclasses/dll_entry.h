// dll_entry.h: the module's entry point, which keeps the module handle and runs every template's
// initialisation routine with TRUE on load and FALSE on unload.
#pragma once

#include "platform/win32.h"

// The module that links the base classes: its file name for registration, its resources for pages.
extern HINSTANCE g_hInst;

// On Windows the library defines the module's DllMain; a module must not define one of its own (nor
// a DllEntryPoint, which mingw-w64's start-up code also calls). Elsewhere the shared object's
// constructor and destructor do its work.
