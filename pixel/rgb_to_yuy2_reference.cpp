// rgb_to_yuy2_reference.cpp: RGB24 and RGB32 rows to YUY2, BT.601 limited range in 8 fraction bits.
#include "row_kernels.h"

namespace pixel_detail {
namespace {

// The chroma sums carry 128 << 8 and the rounding half, so they stay positive and shift straight to
// the offset value.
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
void RgbToYUY2Row(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, pSrc += 2 * bytesPerPixel, pDst += 4) {
    const BYTE* second = pSrc + bytesPerPixel;
    const int b = (pSrc[0] + second[0] + 1) >> 1;
    const int g = (pSrc[1] + second[1] + 1) >> 1;
    const int r = (pSrc[2] + second[2] + 1) >> 1;
    pDst[0] = LumaOf(pSrc[2], pSrc[1], pSrc[0]);
    pDst[1] = BlueDifferenceOf(r, g, b);
    pDst[2] = LumaOf(second[2], second[1], second[0]);
    pDst[3] = RedDifferenceOf(r, g, b);
  }
}

}  // namespace

void ConvertRGB24ToYUY2Row_Reference(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  RgbToYUY2Row<3>(pSrc, pDst, pairs);
}

void ConvertRGB32ToYUY2Row_Reference(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  RgbToYUY2Row<4>(pSrc, pDst, pairs);
}

}  // namespace pixel_detail
