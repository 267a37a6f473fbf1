// to_yuy2_reference.cpp: the portable row kernels of the conversions to YUY2.
#include "pixel/to_yuy2.h"

namespace {

// BT.601 limited range in 8 fraction bits. The chroma sums carry 128 << 8 and the rounding half,
// so they stay positive and shift straight to the offset value.
constexpr int kHalf = 128;
constexpr int kChromaOffset = (128 << 8) + kHalf;

BYTE LumaOf(int r, int g, int b) {
  return static_cast<BYTE>(((66 * r + 129 * g + 25 * b + kHalf) >> 8) + 16);
}
BYTE BlueDifferenceOf(int r, int g, int b) {
  return static_cast<BYTE>((-38 * r - 74 * g + 112 * b + kChromaOffset) >> 8);
}
BYTE RedDifferenceOf(int r, int g, int b) {
  return static_cast<BYTE>((112 * r - 94 * g - 18 * b + kChromaOffset) >> 8);
}

// Two pixels of `bytesPerPixel` bytes, B, G, R first; the pair's chroma from its rounded mean.
template <int bytesPerPixel>
void RgbToYUY2Row(const BYTE* src, BYTE* dst, size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, src += 2 * bytesPerPixel, dst += 4) {
    const BYTE* second = src + bytesPerPixel;
    const int b = (src[0] + second[0] + 1) >> 1;
    const int g = (src[1] + second[1] + 1) >> 1;
    const int r = (src[2] + second[2] + 1) >> 1;
    dst[0] = LumaOf(src[2], src[1], src[0]);
    dst[1] = BlueDifferenceOf(r, g, b);
    dst[2] = LumaOf(second[2], second[1], second[0]);
    dst[3] = RedDifferenceOf(r, g, b);
  }
}

}  // namespace

void RGB24ToYUY2Row_Reference(const BYTE* src, BYTE* dst, size_t pairs) {
  RgbToYUY2Row<3>(src, dst, pairs);
}

void RGB32ToYUY2Row_Reference(const BYTE* src, BYTE* dst, size_t pairs) {
  RgbToYUY2Row<4>(src, dst, pairs);
}

void UYVYToYUY2Row_Reference(const BYTE* src, BYTE* dst, size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, src += 4, dst += 4) {
    dst[0] = src[1];
    dst[1] = src[0];
    dst[2] = src[3];
    dst[3] = src[2];
  }
}

void NV12ToYUY2Row_Reference(const BYTE* y, const BYTE* uv, BYTE* dst, size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, y += 2, uv += 2, dst += 4) {
    dst[0] = y[0];
    dst[1] = uv[0];
    dst[2] = y[1];
    dst[3] = uv[1];
  }
}

void PlanarToYUY2Row_Reference(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, y += 2, dst += 4) {
    dst[0] = y[0];
    dst[1] = u[i];
    dst[2] = y[1];
    dst[3] = v[i];
  }
}

const ToYuy2Rows kToYuy2RowsReference = {RGB24ToYUY2Row_Reference, RGB32ToYUY2Row_Reference,
                                         UYVYToYUY2Row_Reference, NV12ToYUY2Row_Reference,
                                         PlanarToYUY2Row_Reference};
