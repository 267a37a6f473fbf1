// yuy2_sse2.h: eight YUY2 pixels converted on 128-bit SSE2 registers, shared by the SSE2 rows to ARGB
// and to BGR24. For SSE2 translation units only: built with other flags, its inline functions could
// stand in for these.
#pragma once

#include <emmintrin.h>

#include <cstring>

#include "argb_to_bgr24_sse2.h"
#include "yuy2_simd_constants.h"

namespace pixel_detail {

// Every sum is formed exactly in 32-bit lanes by multiply-and-add of 16-bit pairs. The inputs are
// scaled by 16 first, so a lane holds 65536 times the 12-bit fixed-point sum: its high 16 bits are
// the floor shift by 12, a signed 16-bit value, and taking them needs no narrowing. A 32-bit source
// lane is one pair (Y0 U Y1 V): its chroma terms are formed once, in that lane, and added to the
// first and to the second pixel's luma lanes; the two pixels' results then meet as the low and high
// words of the lane, which is their order in the row.
struct Sse2Constants {
  __m128i scaledBytes = _mm_set1_epi16(kScaledByteMask);
  __m128i highWords = _mm_set1_epi32(kHighWords);
  __m128i opaque = _mm_set1_epi16(255);
  __m128i firstLuma = _mm_set1_epi32(kFirstLumaFactors);
  __m128i secondLuma = _mm_set1_epi32(kSecondLumaFactors);
  __m128i blueFactors = _mm_set1_epi32(kBlueFactors);
  __m128i greenFactors = _mm_set1_epi32(kGreenFactors);
  __m128i redFactors = _mm_set1_epi32(kRedFactors);
  __m128i blueBias = _mm_set1_epi32(kBlueBias);
  __m128i greenBias = _mm_set1_epi32(kGreenBias);
  __m128i redBias = _mm_set1_epi32(kRedBias);
};

// One colour of a pair's two pixels as the words (first, second) of each lane.
[[gnu::always_inline]] inline __m128i ColourWords(const Sse2Constants& k, __m128i firstLuma,
                                                  __m128i secondLuma, __m128i chroma) {
  const __m128i first = _mm_add_epi32(firstLuma, chroma), second = _mm_add_epi32(secondLuma, chroma);
  return _mm_or_si128(_mm_srli_epi32(first, 16), _mm_and_si128(second, k.highWords));
}

struct EightPixels {
  __m128i first, second;  // pixels 0..3 and 4..7 as ARGB
};

// 16 source bytes (Y0 U0 Y1 V0 ... Y7 V3) to 8 ARGB pixels.
[[gnu::always_inline]] inline EightPixels ConvertEightPixels(const Sse2Constants& k, const BYTE* pSrc) {
  const __m128i yuy2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc));
  const __m128i y = _mm_and_si128(_mm_slli_epi16(yuy2, 4), k.scaledBytes);   // 16 Y0, 16 Y1 per lane
  const __m128i uv = _mm_and_si128(_mm_srli_epi16(yuy2, 4), k.scaledBytes);  // 16 U, 16 V per lane

  const __m128i firstLuma = _mm_madd_epi16(y, k.firstLuma);
  const __m128i secondLuma = _mm_madd_epi16(y, k.secondLuma);
  const __m128i blue = _mm_add_epi32(_mm_madd_epi16(uv, k.blueFactors), k.blueBias);
  const __m128i green = _mm_add_epi32(_mm_madd_epi16(uv, k.greenFactors), k.greenBias);
  const __m128i red = _mm_add_epi32(_mm_madd_epi16(uv, k.redFactors), k.redBias);

  // Saturation to 0..255 is the only clamp; then the B G byte pairs meet the R A pairs.
  const __m128i blueRed = _mm_packus_epi16(ColourWords(k, firstLuma, secondLuma, blue),
                                           ColourWords(k, firstLuma, secondLuma, red));
  const __m128i greenAlpha = _mm_packus_epi16(ColourWords(k, firstLuma, secondLuma, green), k.opaque);
  const __m128i blueGreen = _mm_unpacklo_epi8(blueRed, greenAlpha);
  const __m128i redAlpha = _mm_unpackhi_epi8(blueRed, greenAlpha);
  return {_mm_unpacklo_epi16(blueGreen, redAlpha), _mm_unpackhi_epi16(blueGreen, redAlpha)};
}

[[gnu::always_inline]] inline void StoreEightARGB(const EightPixels& p, BYTE* pDst) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), p.first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + 16), p.second);
}

// 24 bytes exactly: twelve and four in one store, the last eight in another.
[[gnu::always_inline]] inline void StoreEightBGR24(const Bgr24PackMasks& m, const EightPixels& p,
                                                   BYTE* pDst) {
  const __m128i first = PackFourARGBToBGR24(m, p.first), second = PackFourARGBToBGR24(m, p.second);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), _mm_or_si128(first, _mm_slli_si128(second, 12)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst + 16), _mm_srli_si128(second, 4));
}

// Runs convertStore(source, destination) over a row: eight pixels at a time, then the last one to
// three pairs through local blocks, so nothing past the row is read or written.
template <int kDstPixelBytes, typename ConvertStore>
[[gnu::always_inline]] inline void ForEachEightPixels(const BYTE* pSrc, BYTE* pDst, size_t pairs,
                                                      ConvertStore convertStore) {
  // Two steps per iteration halve the loop's own work.
  for (; pairs >= 8; pairs -= 8, pSrc += 32, pDst += 16 * kDstPixelBytes) {
    convertStore(pSrc, pDst);
    convertStore(pSrc + 16, pDst + 8 * kDstPixelBytes);
  }
  if (pairs >= 4) {
    convertStore(pSrc, pDst);
    pairs -= 4, pSrc += 16, pDst += 8 * kDstPixelBytes;
  }
  if (pairs == 0) return;
  alignas(16) BYTE src[16] = {};
  alignas(16) BYTE dst[8 * 4];
  std::memcpy(src, pSrc, pairs * 4);
  convertStore(src, dst);
  std::memcpy(pDst, dst, pairs * 2 * kDstPixelBytes);
}

}  // namespace pixel_detail
