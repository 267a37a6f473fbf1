// win32.h: the Win32 subset the project uses; the SDK's on Windows, the project's own elsewhere.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else
#include "platform/posix/types.h"
#include "platform/posix/handle.h"
#include "platform/posix/sync.h"
#include "platform/posix/clock.h"
#include "platform/posix/registry.h"
#include "platform/posix/debug.h"
#include "platform/posix/memory.h"
#include "platform/posix/file.h"
#include "platform/posix/gdi.h"
#include "platform/posix/module.h"
#include "platform/posix/dialog.h"
#endif
