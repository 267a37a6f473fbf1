// extra_guids.h: published identifiers that mingw-w64's uuids.h lacks, on both targets.
#pragma once

#include "platform/com.h"

// Windows' (and Wine's) Null Renderer filter.
inline constexpr GUID CLSID_NullRenderer = {
    0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

// I420 video, the FourCC subtype that many decoders offer beside IYUV for the same layout.
inline constexpr GUID MEDIASUBTYPE_I420 = {
    0x30323449, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
