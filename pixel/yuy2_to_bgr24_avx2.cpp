// yuy2_to_bgr24_avx2.cpp: YUY2 rows straight to B, G, R bytes on 256-bit registers, chosen at run time.
#include <immintrin.h>

#include <cstdint>

#include "row_kernels.h"
#include "yuy2_avx2_colours.h"

namespace {

using namespace pixel_detail;

// The byte shuffle of each half's planar colours (yuy2_avx2_colours.h) into the 24 output bytes
// B0 G0 R0 B1 ... R7, without an alpha byte in between.
struct OutputShuffles {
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

// 32 source bytes (16 pixels) to 48 destination bytes.
[[gnu::always_inline]] inline void ConvertSixteenPixels(const YUY2ColourConstantsAVX2& k,
                                                        const OutputShuffles& s, const BYTE* pSrc,
                                                        BYTE* pDst) {
  const PlanarColoursAVX2 colours = ConvertToPlanarColoursAVX2(k, pSrc);
  const __m256i head = _mm256_or_si256(_mm256_shuffle_epi8(colours.blueRed, s.headFromBlueRed),
                                       _mm256_shuffle_epi8(colours.greens, s.headFromGreen));
  const __m256i tail = _mm256_or_si256(_mm256_shuffle_epi8(colours.blueRed, s.tailFromBlueRed),
                                       _mm256_shuffle_epi8(colours.greens, s.tailFromGreen));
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
  const YUY2ColourConstantsAVX2 k;
  const OutputShuffles s;
  for (; pairs >= 8; pairs -= 8, pSrc += 32, pDst += 48) ConvertSixteenPixels(k, s, pSrc, pDst);
  if (pairs != 0) ConvertYUY2ToBGR24Row_SSE2(pSrc, pDst, pairs);
}

}  // namespace pixel_detail
