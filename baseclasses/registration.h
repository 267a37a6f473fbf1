// registration.h: registers and removes the module's classes as COM servers and DirectShow filters.
#pragma once

#include "platform/com.h"

// Registers (TRUE) or removes (FALSE) every class of g_Templates as an in-process server of this
// module with threading model "Both", and every class with filter setup data as a filter of the
// legacy DirectShow filter category. Removing what is not registered succeeds.
STDAPI AMovieDllRegisterServer2(BOOL bRegister);

// Writes HKCR\CLSID\{clsServer} (default value szDescription) and its szServerType subkey (default
// value szFileName, ThreadingModel szThreadingModel).
STDAPI AMovieSetupRegisterServer(CLSID clsServer, LPCWSTR szDescription, LPCWSTR szFileName,
                                 LPCWSTR szThreadingModel = L"Both",
                                 LPCWSTR szServerType = L"InprocServer32");

// Removes HKCR\CLSID\{clsServer} and everything below it.
STDAPI AMovieSetupUnregisterServer(CLSID clsServer);
