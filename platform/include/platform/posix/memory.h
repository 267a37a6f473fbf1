// memory.h: a test of whether a memory range can be read, which never faults.
#pragma once

#include "platform/posix/types.h"

// FALSE when every byte of the range can be read, or the range is empty; TRUE for NULL, for a range
// that touches an unmapped or unreadable page, and for one that wraps around the address space.
// One byte of every page is read with SIGSEGV and SIGBUS caught: for the length of a probe (one at
// a time in the process) their actions are ours, and another thread's fault is passed on to the
// action that was in place before.
BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb);
