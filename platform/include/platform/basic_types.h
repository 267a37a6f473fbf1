// basic_types.h: the Win32 integer types, HRESULT and its codes, and nothing else of the platform.
#pragma once

#ifdef _WIN32
#include <windef.h>
#include <winerror.h>
#else
#include "platform/posix/types.h"
#endif
