// debug.h: the debugger output, forwarded to a replaceable sink.
#pragma once

#include "platform/posix/types.h"

// Hands the text unchanged to the current sink. Without a sink installed, the environment variable
// ZNSSHOT_DEBUG_OUTPUT routes it: "stderr" writes it to the standard error, any other non-empty value
// is a file that it is appended to; unset, the text goes nowhere.
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

// Not Win32: a sink receives each text on the thread that wrote it. Calls are serialised, so a sink
// needs no lock of its own, but it must not write debug output itself.
typedef void (*PlatformDebugOutputCallback)(void* context, const char* text);

struct PlatformDebugOutputSink {
  PlatformDebugOutputCallback callback;  // NULL: the routing of ZNSSHOT_DEBUG_OUTPUT
  void* context;
};

// Installs `sink` and returns the sink it replaces. Once it returns, the replaced sink is not called
// any more, so its context may go.
PlatformDebugOutputSink PlatformSetDebugOutputSink(PlatformDebugOutputSink sink);
