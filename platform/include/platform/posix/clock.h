// clock.h: the millisecond clocks and sleeping.
#pragma once

#include "platform/posix/types.h"

// Milliseconds of a monotonic clock; wraps around after 2^32 ms like the Windows clocks.
DWORD WINAPI timeGetTime();
DWORD WINAPI GetTickCount();

// Sleep(0) gives up the rest of the time slice.
void WINAPI Sleep(DWORD dwMilliseconds);
