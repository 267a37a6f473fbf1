// com.h: COM as the project uses it: GUIDs, IUnknown, the class factory, the task allocator,
// object creation and the property page interfaces.
#pragma once

#include "platform/win32.h"

#ifdef _WIN32
#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#else
#include "platform/posix/guid.h"
#include "platform/posix/unknown.h"
#include "platform/posix/com.h"
#endif
