// format.h: a bounded printf-style formatter that reads the Windows formats (%I64d, 0X%08X) alike on every
// target.
#pragma once

#include <cstdarg>
#include <cstddef>

// Conversions: %d %i %u %o %x %X %c %s %p %%, with the flags '-', '0', '+', ' ', '#', a width and a
// precision (either may be '*'). Length prefixes follow the Windows meaning on every target, because
// the arguments are Win32 types: h (short), hh (char), l (LONG/DWORD: 32 bits, also on Linux),
// ll and I64 (64 bits), I32 (32 bits), I, z, t and j (pointer-sized). %p prints the pointer as
// uppercase hexadecimal with 2 * sizeof(void*) digits, as the Windows runtime does; a NULL %s prints
// "(null)". A conversion it cannot type (%f, %n, %ls, ...) is copied literally and consumes no
// argument, not even those of a '*'.
//
// The output never passes `capacity` bytes and is always NUL-terminated when capacity > 0; what does
// not fit is cut. The result is the number of characters written, without the NUL. Truncation is
// not reported separately: a result of capacity - 1 may mean either.
//
// No printf format attribute: gnu_printf misreads %I64d and ms_printf is mingw's alone.
size_t FormatText(char* buffer, size_t capacity, const char* format, ...);
size_t FormatTextV(char* buffer, size_t capacity, const char* format, va_list args);
