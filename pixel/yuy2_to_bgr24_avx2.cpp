// yuy2_to_bgr24_avx2.cpp: YUY2 rows straight to B, G, R bytes on 256-bit registers, chosen at run time.
#include <immintrin.h>

#include <cstdint>

#include "row_kernels.h"
#include "yuy2_simd_constants.h"

namespace {

using namespace pixel_detail;

// The arithmetic of the SSE2 rows (yuy2_sse2.h) in each 128-bit half: a pair's chroma
// sums once per 32-bit lane, exact 32-bit sums of 16 times the fixed-point value, the results in
// the lanes' high words. The byte shuffle then writes the colours without an alpha byte in between.
struct Avx2Constants {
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
  // Each half holds B0..B7 R0..R7 and G0..G7; its 24 output bytes are B0 G0 R0 B1 ... R7.
  __m256i headFromBlueRed = OutputShuffle(0, false);
  __m256i headFromGreen = OutputShuffle(0, true);
  __m256i tailFromBlueRed = OutputShuffle(16, false);
  __m256i tailFromGreen = OutputShuffle(16, true);

  // Output bytes first..first + 15 of a half; a set top bit gives 0, for the other source's bytes.
  static __m256i OutputShuffle(int first, bool green) {
    alignas(32) int8_t mask[32];
    for (int i = 0; i < 16; ++i) {
      const int position = first + i, pixel = position / 3, channel = position % 3;
      int8_t index = -128;
      if (position < 24) {
        if (green && channel == 1) index = static_cast<int8_t>(pixel);
        if (!green && channel != 1) index = static_cast<int8_t>(channel == 0 ? pixel : 8 + pixel);
      }
      mask[i] = mask[i + 16] = index;
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(mask));
  }
};

[[gnu::always_inline]] inline __m256i ColourWords(const Avx2Constants& k, __m256i firstLuma,
                                                  __m256i secondLuma, __m256i chroma) {
  const __m256i first = _mm256_add_epi32(firstLuma, chroma), second = _mm256_add_epi32(secondLuma, chroma);
  return _mm256_or_si256(_mm256_srli_epi32(first, 16), _mm256_and_si256(second, k.highWords));
}

// 32 source bytes (16 pixels) to 48 destination bytes.
[[gnu::always_inline]] inline void ConvertSixteenPixels(const Avx2Constants& k, const BYTE* pSrc,
                                                        BYTE* pDst) {
  const __m256i yuy2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pSrc));
  const __m256i y = _mm256_and_si256(_mm256_slli_epi16(yuy2, 4), k.scaledBytes);
  const __m256i uv = _mm256_and_si256(_mm256_srli_epi16(yuy2, 4), k.scaledBytes);

  const __m256i firstLuma = _mm256_madd_epi16(y, k.firstLuma);
  const __m256i secondLuma = _mm256_madd_epi16(y, k.secondLuma);
  const __m256i blue = _mm256_add_epi32(_mm256_madd_epi16(uv, k.blueFactors), k.blueBias);
  const __m256i green = _mm256_add_epi32(_mm256_madd_epi16(uv, k.greenFactors), k.greenBias);
  const __m256i red = _mm256_add_epi32(_mm256_madd_epi16(uv, k.redFactors), k.redBias);

  const __m256i blueRed = _mm256_packus_epi16(ColourWords(k, firstLuma, secondLuma, blue),
                                              ColourWords(k, firstLuma, secondLuma, red));
  const __m256i greenWords = ColourWords(k, firstLuma, secondLuma, green);
  const __m256i greens = _mm256_packus_epi16(greenWords, greenWords);
  const __m256i head = _mm256_or_si256(_mm256_shuffle_epi8(blueRed, k.headFromBlueRed),
                                       _mm256_shuffle_epi8(greens, k.headFromGreen));
  const __m256i tail = _mm256_or_si256(_mm256_shuffle_epi8(blueRed, k.tailFromBlueRed),
                                       _mm256_shuffle_epi8(greens, k.tailFromGreen));
  auto store16 = [](BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  auto store8 = [](BYTE* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); };
  store16(pDst, _mm256_castsi256_si128(head));
  store8(pDst + 16, _mm256_castsi256_si128(tail));
  store16(pDst + 24, _mm256_extracti128_si256(head, 1));
  store8(pDst + 40, _mm256_extracti128_si256(tail, 1));
}

}  // namespace

namespace pixel_detail {

// Eight pairs per step; the last pairs of the row go through the SSE2 row, which gives the same bytes.
void ConvertYUY2ToBGR24Row_AVX2(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const Avx2Constants k;
  for (; pairs >= 8; pairs -= 8, pSrc += 32, pDst += 48) ConvertSixteenPixels(k, pSrc, pDst);
  if (pairs != 0) ConvertYUY2ToBGR24Row_SSE2(pSrc, pDst, pairs);
}

}  // namespace pixel_detail
