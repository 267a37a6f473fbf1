// argb_to_bgr24_sse2.h: four ARGB pixels in a register to twelve B, G, R bytes, in SSE2; shared by the
// ARGB and the YUY2 rows to BGR24.
#pragma once

#include <emmintrin.h>

namespace pixel_detail {

struct Bgr24PackMasks {
  __m128i colour = _mm_set1_epi64x(0x0000000000FFFFFFll);
  __m128i shiftedColour = _mm_set1_epi64x(0x0000FFFFFF000000ll);
  __m128i firstSix = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  __m128i nextSix = _mm_set_epi32(0, -1, -65536, 0);
};

// The twelve colour bytes land in the low bytes; the top four bytes are 0.
[[gnu::always_inline]] inline __m128i PackFourARGBToBGR24(const Bgr24PackMasks& m, __m128i argb) {
  // Per 64 bits: B0 G0 R0 B1 G1 R1 0 0.
  const __m128i six =
      _mm_or_si128(_mm_and_si128(argb, m.colour), _mm_and_si128(_mm_srli_epi64(argb, 8), m.shiftedColour));
  return _mm_or_si128(_mm_and_si128(six, m.firstSix), _mm_and_si128(_mm_srli_si128(six, 2), m.nextSix));
}

}  // namespace pixel_detail
