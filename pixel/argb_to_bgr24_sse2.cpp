// argb_to_bgr24_sse2.cpp: ARGB rows packed to B, G, R bytes in SSE2.
#include <emmintrin.h>

#include <cstring>

#include "argb_to_bgr24_sse2.h"
#include "row_kernels.h"

namespace pixel_detail {

namespace {

[[gnu::always_inline]] inline __m128i PackFourPixels(const Bgr24PackMasks& m, const BYTE* pSrc) {
  return PackFourARGBToBGR24(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc)));
}

}  // namespace

// SSE2 (baseline on x86-64): sixteen pixels per step into three whole stores, then four-pixel
// steps whose 16-byte store runs only while it stays inside the row, then pixel by pixel.
void PackARGBToBGR24Row_SSE2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width) {
  const Bgr24PackMasks m;
  auto store = [](BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  ptrdiff_t x = 0;
  for (; x + 16 <= width; x += 16, pSrc += 64, pDst += 48) {
    const __m128i t0 = PackFourPixels(m, pSrc), t1 = PackFourPixels(m, pSrc + 16);
    const __m128i t2 = PackFourPixels(m, pSrc + 32), t3 = PackFourPixels(m, pSrc + 48);
    store(pDst, _mm_or_si128(t0, _mm_slli_si128(t1, 12)));
    store(pDst + 16, _mm_or_si128(_mm_srli_si128(t1, 4), _mm_slli_si128(t2, 8)));
    store(pDst + 32, _mm_or_si128(_mm_srli_si128(t2, 8), _mm_slli_si128(t3, 4)));
  }
  for (; x + 6 <= width; x += 4, pSrc += 16, pDst += 12) store(pDst, PackFourPixels(m, pSrc));
  for (; x < width; ++x, pSrc += 4, pDst += 3) std::memcpy(pDst, pSrc, 3);
}

}  // namespace pixel_detail
