// to_yuy2.h: other video formats to packed YUY2 (Y0 U Y1 V), BT.601 limited range, for the
// module's colour converter; the rows of each format are a family of pixel_variants.h.
#pragma once

#include "platform/basic_types.h"

enum class Yuy2Source {
  RGB24,  // B, G, R bytes per pixel
  RGB32,  // B, G, R, X bytes per pixel; the fourth byte is ignored
  UYVY,   // U, Y0, V, Y1 per pair
  NV12,   // a Y plane, then a plane of U, V pairs at half width and half height
  YV12,   // a Y plane, then V and U planes at half width and half height
  I420,   // a Y plane, then U and V planes at half width and half height
};

// A source picture: its planes as the format has them (one for the packed formats; for YV12 and
// I420 plane 1 is V or U as stored), each with its own stride, which may be negative to walk a
// bottom-up picture top row first.
struct Yuy2SourcePicture {
  Yuy2Source format;
  const BYTE* planes[3] = {};
  LONG strides[3] = {};
};

// Writes width x height YUY2 pixels, rows dstStride apart. False, with nothing written, for a null
// pointer, a zero or odd width, a zero height, or an odd height of a 4:2:0 format (NV12, YV12,
// I420). 4:2:0 chroma rows each serve two rows; RGB chroma is taken from each pair's mean colour.
// Runs each family's fastest row under CurrentProcessorFeatures().
bool ConvertToYUY2(const Yuy2SourcePicture& source, DWORD width, DWORD height, BYTE* dst, LONG dstStride);
