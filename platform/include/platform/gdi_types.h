// gdi_types.h: the rectangle, point and bitmap records, without the rest of the platform.
#pragma once

#include "platform/basic_types.h"

#ifdef _WIN32
#include <wingdi.h>
#else
#include "platform/posix/gdi.h"
#endif
