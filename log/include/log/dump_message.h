// dump_message.h: the debug log that the filter and its frame history write through.
#pragma once

#include <atomic>

#include "platform/win32.h"

// The log switch: off when the module loads, set once per process from the registry
// (ReadDumpMessageSwitchOnce). Atomic only so that threads that log while the first filter is
// being built see a whole value; it is read without ordering.
extern std::atomic<BOOL> g_bDumpMsg;

// Formats into 1024 bytes (%d, %u, %x, %I64d, 0X%08X, ...) and hands the text unchanged to the
// debugger output, when the switch is on. Longer text is cut at 1023 characters.
void DumpMessage(const char* format, ...);

// The debugger output whatever the switch says, for the few lines that must always be seen.
void DumpMessageAlways(const char* text);
