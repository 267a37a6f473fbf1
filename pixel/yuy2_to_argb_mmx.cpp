// yuy2_to_argb_mmx.cpp: the YUY2-to-ARGB conversion on 64-bit MMX registers with the SSE shuffle.
#include <mmintrin.h>
#include <xmmintrin.h>

#include "pixel/yuy2_to_argb.h"
#include "yuy2_rows.h"

namespace {

using namespace pixel_detail;

// The arithmetic of the SSE2 variant in half-width registers: inputs scaled by 16, exact 32-bit
// sums from multiply-and-add of 16-bit pairs, the results in the lanes' high halves. A 32-bit lane
// is one pair: its chroma terms are formed once and added to both pixels' luma lanes, whose results
// meet as the lane's low and high words.
struct MmxConstants {
  __m64 scaledBytes = _mm_set1_pi16(0x0FF0);
  __m64 highWords = _mm_set1_pi32(static_cast<int>(0xFFFF0000u));
  __m64 opaque = _mm_set1_pi16(255);
  __m64 firstLuma = _mm_set1_pi32(kLumaFactor);
  __m64 secondLuma = _mm_set1_pi32(kLumaFactor << 16);
  __m64 blueFactors = _mm_set1_pi32(kBlueFromU & 0xFFFF);
  __m64 greenFactors = _mm_set1_pi32((kGreenFromV << 16) | (kGreenFromU & 0xFFFF));
  __m64 redFactors = _mm_set1_pi32(kRedFromV << 16);
  __m64 blueBias = _mm_set1_pi32(ChromaBias(kBlueFromU, 0));
  __m64 greenBias = _mm_set1_pi32(ChromaBias(kGreenFromU, kGreenFromV));
  __m64 redBias = _mm_set1_pi32(ChromaBias(0, kRedFromV));

  static constexpr int ChromaBias(int fromU, int fromV) {
    return 16 * (kRounding - kLumaFactor * 16 - 128 * (fromU + fromV));
  }
};

[[gnu::always_inline]] inline __m64 ColourWords(const MmxConstants& k, __m64 firstLuma, __m64 secondLuma,
                                                __m64 chroma) {
  const __m64 first = _mm_add_pi32(firstLuma, chroma), second = _mm_add_pi32(secondLuma, chroma);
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
  const __m64 y = _mm_and_si64(_mm_slli_pi16(yuy2, 4), k.scaledBytes);
  const __m64 uv = _mm_and_si64(_mm_srli_pi16(yuy2, 4), k.scaledBytes);

  const __m64 firstLuma = _mm_madd_pi16(y, k.firstLuma);
  const __m64 secondLuma = _mm_madd_pi16(y, k.secondLuma);
  const __m64 blue = _mm_add_pi32(_mm_madd_pi16(uv, k.blueFactors), k.blueBias);
  const __m64 green = _mm_add_pi32(_mm_madd_pi16(uv, k.greenFactors), k.greenBias);
  const __m64 red = _mm_add_pi32(_mm_madd_pi16(uv, k.redFactors), k.redBias);

  const __m64 blueRed =
      _mm_packs_pu16(ColourWords(k, firstLuma, secondLuma, blue), ColourWords(k, firstLuma, secondLuma, red));
  const __m64 greenAlpha = _mm_packs_pu16(ColourWords(k, firstLuma, secondLuma, green), k.opaque);
  const __m64 blueGreen = _mm_unpacklo_pi8(blueRed, greenAlpha);
  const __m64 redAlpha = _mm_unpackhi_pi8(blueRed, greenAlpha);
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
