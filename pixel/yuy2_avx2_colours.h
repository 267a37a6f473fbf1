// yuy2_avx2_colours.h: the exact YUY2 colour arithmetic on 256-bit registers, up to the colour bytes
// of 16 pixels in planar order; only the AVX2 files include it.
#pragma once

#include <immintrin.h>

#include "platform/basic_types.h"
#include "yuy2_simd_constants.h"

namespace pixel_detail {

// The arithmetic of the SSE2 rows (yuy2_sse2.h) in each 128-bit half: a pair's chroma
// sums once per 32-bit lane, exact 32-bit sums of 16 times the fixed-point value, the results in
// the lanes' high words.
struct YUY2ColourConstantsAVX2 {
  __m256i scaledBytes = _mm256_set1_epi16(kScaledByteMask);
  __m256i highWords = _mm256_set1_epi32(kHighWords);
  __m256i firstLuma = _mm256_set1_epi32(kFirstLumaFactors);
  __m256i secondLuma = _mm256_set1_epi32(kSecondLumaFactors);
  __m256i blueFactors = _mm256_set1_epi32(kBlueFactors);
  __m256i greenFactors = _mm256_set1_epi32(kGreenFactors);
  __m256i redFactors = _mm256_set1_epi32(kRedFactors);
  __m256i blueBias = _mm256_set1_epi32(kBlueBias);
  __m256i greenBias = _mm256_set1_epi32(kGreenBias);
  __m256i redBias = _mm256_set1_epi32(kRedBias);
};

// The colour bytes of 16 pixels, each half holding its 8 pixels: blueRed B0..B7 R0..R7, greens
// G0..G7 twice.
struct PlanarColoursAVX2 {
  __m256i blueRed;
  __m256i greens;
};

[[gnu::always_inline]] inline __m256i ColourWordsAVX2(const YUY2ColourConstantsAVX2& k, __m256i firstLuma,
                                                      __m256i secondLuma, __m256i chroma) {
  const __m256i first = _mm256_add_epi32(firstLuma, chroma), second = _mm256_add_epi32(secondLuma, chroma);
  return _mm256_or_si256(_mm256_srli_epi32(first, 16), _mm256_and_si256(second, k.highWords));
}

// 32 source bytes (16 pixels) to their colour bytes.
[[gnu::always_inline]] inline PlanarColoursAVX2 ConvertToPlanarColoursAVX2(const YUY2ColourConstantsAVX2& k,
                                                                           const BYTE* pSrc) {
  const __m256i yuy2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pSrc));
  const __m256i y = _mm256_and_si256(_mm256_slli_epi16(yuy2, 4), k.scaledBytes);
  const __m256i uv = _mm256_and_si256(_mm256_srli_epi16(yuy2, 4), k.scaledBytes);

  const __m256i firstLuma = _mm256_madd_epi16(y, k.firstLuma);
  const __m256i secondLuma = _mm256_madd_epi16(y, k.secondLuma);
  const __m256i blue = _mm256_add_epi32(_mm256_madd_epi16(uv, k.blueFactors), k.blueBias);
  const __m256i green = _mm256_add_epi32(_mm256_madd_epi16(uv, k.greenFactors), k.greenBias);
  const __m256i red = _mm256_add_epi32(_mm256_madd_epi16(uv, k.redFactors), k.redBias);

  const __m256i blueRed = _mm256_packus_epi16(ColourWordsAVX2(k, firstLuma, secondLuma, blue),
                                              ColourWordsAVX2(k, firstLuma, secondLuma, red));
  const __m256i greenWords = ColourWordsAVX2(k, firstLuma, secondLuma, green);
  return {blueRed, _mm256_packus_epi16(greenWords, greenWords)};
}

}  // namespace pixel_detail
