// to_yuy2.h: other video formats to packed YUY2 (Y0 U Y1 V), BT.601 limited range, for the
// module's colour converter; each row kernel has a portable reference and, where it pays, SSE2.
#pragma once

#include <cstddef>

#include "platform/win32.h"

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
bool ConvertToYUY2(const Yuy2SourcePicture& source, DWORD width, DWORD height, BYTE* dst, LONG dstStride);

// The row kernels, `pairs` pairs of pixels each; the variants write the same bytes.
struct ToYuy2Rows {
  void (*rgb24)(const BYTE* src, BYTE* dst, size_t pairs);
  void (*rgb32)(const BYTE* src, BYTE* dst, size_t pairs);
  void (*uyvy)(const BYTE* src, BYTE* dst, size_t pairs);
  void (*nv12)(const BYTE* y, const BYTE* uv, BYTE* dst, size_t pairs);
  void (*planar)(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, size_t pairs);
};

void RGB24ToYUY2Row_Reference(const BYTE* src, BYTE* dst, size_t pairs);
void RGB32ToYUY2Row_Reference(const BYTE* src, BYTE* dst, size_t pairs);
void UYVYToYUY2Row_Reference(const BYTE* src, BYTE* dst, size_t pairs);
void NV12ToYUY2Row_Reference(const BYTE* y, const BYTE* uv, BYTE* dst, size_t pairs);
void PlanarToYUY2Row_Reference(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, size_t pairs);

void UYVYToYUY2Row_SSE2(const BYTE* src, BYTE* dst, size_t pairs);
void NV12ToYUY2Row_SSE2(const BYTE* y, const BYTE* uv, BYTE* dst, size_t pairs);
void PlanarToYUY2Row_SSE2(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, size_t pairs);

// The portable rows, and the rows for a processor level (3 and above: SSE2 where there is one).
extern const ToYuy2Rows kToYuy2RowsReference;
ToYuy2Rows ToYuy2RowsForLevel(int level);

// ConvertToYUY2 through the given rows; ConvertToYUY2 itself uses this processor's.
bool ConvertToYUY2With(const ToYuy2Rows& rows, const Yuy2SourcePicture& source, DWORD width, DWORD height,
                       BYTE* dst, LONG dstStride);
