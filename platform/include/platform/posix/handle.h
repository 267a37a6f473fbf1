// handle.h: kernel object handles (events, files) and the calling thread's last error.
#pragma once

#include "platform/posix/types.h"

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Closes an event or a file. A handle that is not open fails with ERROR_INVALID_HANDLE; a wait that
// another thread has in progress on the handle keeps its object until the wait ends.
// INVALID_HANDLE_VALUE, which is also the current process's own handle, closes without effect.
BOOL WINAPI CloseHandle(HANDLE hObject);

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);
