// argb_to_bgr24_avx2.cpp: ARGB rows packed to B, G, R bytes on 256-bit registers, chosen at run time.
#include <immintrin.h>

#include <cstdint>

#include "row_kernels.h"

namespace pixel_detail {

// Eight pixels per step: each half's four pixels drop their alpha bytes into its low 12 bytes, the
// halves meet in the low 24 bytes, and a 32-byte store writes them; its last 8 bytes are written
// again by the next step, so the steps stop 8 bytes before the row's end and SSE2 packs the rest.
void PackARGBToBGR24Row_AVX2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width) {
  const __m256i dropAlpha = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  ptrdiff_t x = 0;
  for (; (x + 8) * 3 + 8 <= width * 3; x += 8, pSrc += 32, pDst += 24) {
    const __m256i argb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pSrc));
    const __m256i bgr = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(argb, dropAlpha), joinHalves);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst), bgr);
  }
  PackARGBToBGR24Row_SSE2(pSrc, pDst, width - x);
}

}  // namespace pixel_detail
