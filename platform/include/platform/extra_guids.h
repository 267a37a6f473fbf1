// extra_guids.h: published identifiers that mingw-w64's uuids.h lacks, on both targets.
#pragma once

#include "platform/com.h"

// Windows' (and Wine's) Null Renderer filter.
inline constexpr GUID CLSID_NullRenderer = {
    0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
