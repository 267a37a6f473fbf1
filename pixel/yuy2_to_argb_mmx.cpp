// yuy2_to_argb_mmx.cpp: the YUY2-to-ARGB conversion on 64-bit MMX registers with the SSE shuffle.
#include <mmintrin.h>
#include <xmmintrin.h>

#include "pixel/yuy2_to_argb.h"
#include "yuy2_rows.h"

namespace {

using namespace pixel_detail;

// The arithmetic of the SSE2 variant in half-width registers: inputs scaled by 16, exact 32-bit
// sums from multiply-and-add of 16-bit pairs, the results in the lanes' high halves, one colour
// per register until the final interleave.
struct MmxConstants {
  __m64 lowBytes = _mm_set1_pi16(0x00FF);
  __m64 highBytes = _mm_set1_pi16(static_cast<short>(0xFF00));
  __m64 highWords = _mm_set1_pi32(static_cast<int>(0xFFFF0000u));
  __m64 chromaBias = _mm_set1_pi16(128 * 16);
  __m64 lumaBias = _mm_set1_pi16(-145);  // (16 Y, -145) . (4768, 8192) = 16 x (4768 x (Y - 16) + 2048)
  __m64 lumaFactors = _mm_set_pi16(8192, kLumaFactor, 8192, kLumaFactor);
  __m64 blueFactors = _mm_set_pi16(0, kBlueFromU, 0, kBlueFromU);
  __m64 greenFactors = _mm_set_pi16(kGreenFromV, kGreenFromU, kGreenFromV, kGreenFromU);
  __m64 redFactors = _mm_set_pi16(kRedFromV, 0, kRedFromV, 0);
  __m64 opaqueHigh = _mm_set1_pi32(255 << 16);
};

[[gnu::always_inline]] inline __m64 Colour(__m64 luma, __m64 chroma, __m64 factors) {
  return _mm_add_pi32(luma, _mm_madd_pi16(chroma, factors));
}

[[gnu::always_inline]] inline __m64 HighWordPairs(const MmxConstants& k, __m64 first, __m64 second) {
  return _mm_or_si64(_mm_srli_pi32(first, 16), _mm_and_si64(second, k.highWords));
}

__m64 Load8(const BYTE* p) {
  __m64 value;
  __builtin_memcpy(&value, p, sizeof(value));
  return value;
}

void Store8(BYTE* p, __m64 value) {
  __builtin_memcpy(p, &value, sizeof(value));
}

// Two pairs per call: 8 source bytes (Y0 U0 Y1 V0 Y2 U1 Y3 V1) to 16 destination bytes.
[[gnu::always_inline]] inline void ConvertFourPixels(const MmxConstants& k, __m64 yuy2, BYTE* pDst) {
  const __m64 y = _mm_slli_pi16(_mm_and_si64(yuy2, k.lowBytes), 4);
  const __m64 uv = _mm_sub_pi16(_mm_srli_pi16(_mm_and_si64(yuy2, k.highBytes), 4), k.chromaBias);

  const __m64 lumaLo = _mm_madd_pi16(_mm_unpacklo_pi16(y, k.lumaBias), k.lumaFactors);
  const __m64 lumaHi = _mm_madd_pi16(_mm_unpackhi_pi16(y, k.lumaBias), k.lumaFactors);
  const __m64 uvLo = _mm_shuffle_pi16(uv, _MM_SHUFFLE(1, 0, 1, 0));  // first pair's U, V twice
  const __m64 uvHi = _mm_shuffle_pi16(uv, _MM_SHUFFLE(3, 2, 3, 2));  // second pair's

  const __m64 blueGreenLo =
      HighWordPairs(k, Colour(lumaLo, uvLo, k.blueFactors), Colour(lumaLo, uvLo, k.greenFactors));
  const __m64 blueGreenHi =
      HighWordPairs(k, Colour(lumaHi, uvHi, k.blueFactors), Colour(lumaHi, uvHi, k.greenFactors));
  const __m64 redAlphaLo = _mm_or_si64(_mm_srli_pi32(Colour(lumaLo, uvLo, k.redFactors), 16), k.opaqueHigh);
  const __m64 redAlphaHi = _mm_or_si64(_mm_srli_pi32(Colour(lumaHi, uvHi, k.redFactors), 16), k.opaqueHigh);

  const __m64 blueGreen = _mm_packs_pu16(blueGreenLo, blueGreenHi);
  const __m64 redAlpha = _mm_packs_pu16(redAlphaLo, redAlphaHi);
  Store8(pDst, _mm_unpacklo_pi16(blueGreen, redAlpha));
  Store8(pDst + 8, _mm_unpackhi_pi16(blueGreen, redAlpha));
}

void YUY2ToBGRARow_MMX(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const MmxConstants k;
  for (; pairs >= 2; pairs -= 2, pSrc += 8, pDst += 16) ConvertFourPixels(k, Load8(pSrc), pDst);
  if (pairs == 0) return;
  // The last pair alone: its 4 bytes in the low half, and only its 8 destination bytes written.
  BYTE dst[16];
  ConvertFourPixels(k,
                    _mm_cvtsi32_si64(static_cast<int>(pSrc[0] | pSrc[1] << 8 | pSrc[2] << 16 |
                                                      static_cast<unsigned>(pSrc[3]) << 24)),
                    dst);
  __builtin_memcpy(pDst, dst, 8);
}

}  // namespace

void ConvertYUY2ToARGB_MMX(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                           DWORD dstWidth, DWORD dstHeight, LONG dstStride) {
  ForEachYUY2Row(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight, dstStride,
                 YUY2ToBGRARow_MMX);
  _mm_empty();  // leave the x87 state usable for the caller
}
