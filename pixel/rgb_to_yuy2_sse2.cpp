// rgb_to_yuy2_sse2.cpp: RGB32 rows to YUY2 on SSE2 registers, eight pixels a step, in the reference's
// integer arithmetic (multiply-adds of the byte values, the same offsets and shifts); the rest of
// the row by the reference.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "row_kernels.h"

namespace pixel_detail {
namespace {

constexpr size_t kPairsPerStep = 4;

// The 16-bit factors of B, G, R, X for one pixel, twice: a multiply-add gives two sums per pixel.
const __m128i kLuma = _mm_setr_epi16(25, 129, 66, 0, 25, 129, 66, 0);
const __m128i kBlueDifference = _mm_setr_epi16(112, -74, -38, 0, 112, -74, -38, 0);
const __m128i kRedDifference = _mm_setr_epi16(-18, -94, 112, 0, -18, -94, 112, 0);

// The weighted sums of four pixels (one per 32-bit lane of `pixels`), as four 32-bit values.
__m128i WeightedSums(__m128i pixels, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), factors);   // p0a p0b p1a p1b
  const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), factors);  // p2a p2b p3a p3b
  const __m128 lowF = _mm_castsi128_ps(low), highF = _mm_castsi128_ps(high);
  const __m128i first = _mm_castps_si128(_mm_shuffle_ps(lowF, highF, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i second = _mm_castps_si128(_mm_shuffle_ps(lowF, highF, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm_add_epi32(first, second);
}

// ((sum + 128) >> 8) + offset for four luma sums; (sum + (128 << 8) + 128) >> 8 for chroma.
__m128i Luma(__m128i pixels) {
  const __m128i sums = _mm_add_epi32(WeightedSums(pixels, kLuma), _mm_set1_epi32(128));
  return _mm_add_epi32(_mm_srai_epi32(sums, 8), _mm_set1_epi32(16));
}
__m128i Chroma(__m128i means, __m128i factors) {
  return _mm_srai_epi32(_mm_add_epi32(WeightedSums(means, factors), _mm_set1_epi32((128 << 8) + 128)), 8);
}

}  // namespace

void ConvertRGB32ToYUY2Row_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  for (size_t i = 0; i < whole; i += kPairsPerStep, pSrc += 32, pDst += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc));        // pixels 0..3
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + 16));  // pixels 4..7
    // Even and odd pixels side by side, so that the rounded byte mean is each pair's mean colour.
    const __m128 firstF = _mm_castsi128_ps(first), secondF = _mm_castsi128_ps(second);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(firstF, secondF, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(firstF, secondF, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i means = _mm_avg_epu8(even, odd);                    // pairs 0..3
    const __m128i luma = _mm_packs_epi32(Luma(first), Luma(second));  // eight 16-bit values
    const __m128i u = Chroma(means, kBlueDifference);
    const __m128i v = Chroma(means, kRedDifference);
    // The chroma of the words in turn, U0 V0 U1 V1 ...; each word then Y in its low byte and its
    // chroma in the high one: the row's bytes in YUY2 order.
    const __m128i chroma = _mm_packs_epi32(_mm_unpacklo_epi32(u, v), _mm_unpackhi_epi32(u, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), _mm_or_si128(luma, _mm_slli_epi16(chroma, 8)));
  }
  ConvertRGB32ToYUY2Row_Reference(pSrc, pDst, pairs - whole);
}

}  // namespace pixel_detail
