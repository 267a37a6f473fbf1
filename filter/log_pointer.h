// log_pointer.h: the value a log line prints for an address with "0X%08X".
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The low 32 bits of the address: a pointer does not fit the DWORD that %X reads on 64-bit targets.
inline DWORD LogPointer(const void* p) {
  return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p));
}
