// bgr24_to_argb_sse2.cpp: B, G, R rows widened to ARGB with alpha 0, in SSE2.
#include <emmintrin.h>

#include <cstring>

#include "row_kernels.h"

namespace pixel_detail {

void WidenBGR24ToARGBRow_SSE2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width) {
  const __m128i colour = _mm_set1_epi64x(0x0000000000FFFFFFll);
  const __m128i shiftedColour = _mm_set1_epi64x(0x00FFFFFF00000000ll);
  ptrdiff_t x = 0;
  for (; x + 6 <= width; x += 4, pSrc += 12, pDst += 16) {  // a 16-byte load stays in the row
    const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc));
    const __m128i pairs = _mm_unpacklo_epi64(bgr, _mm_srli_si128(bgr, 6));  // bytes 0..7, 6..13
    const __m128i argb =
        _mm_or_si128(_mm_and_si128(pairs, colour), _mm_and_si128(_mm_slli_epi64(pairs, 8), shiftedColour));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), argb);
  }
  for (; x < width; ++x, pSrc += 3, pDst += 4) {
    std::memcpy(pDst, pSrc, 3);
    pDst[3] = 0;
  }
}

}  // namespace pixel_detail
