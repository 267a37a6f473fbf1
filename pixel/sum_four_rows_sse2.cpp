// sum_four_rows_sse2.cpp: the box scaler's vertical pass in SSE2.
#include <emmintrin.h>

#include "row_kernels.h"

namespace pixel_detail {

// Even and odd bytes are summed apart in 16-bit lanes, then interleaved back into byte order.
void SumFourRows_SSE2(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums) {
  // The offset applies to the source rows only; sums is filled from index 0 and needs room for one
  // word per byte.
  const BYTE* r0 = rows.row[0] + offset;
  const BYTE* r1 = rows.row[1] + offset;
  const BYTE* r2 = rows.row[2] + offset;
  const BYTE* r3 = rows.row[3] + offset;
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  auto high = [](__m128i v) { return _mm_srli_epi16(v, 8); };
  auto load = [](const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  ptrdiff_t b = 0;
  for (; b + 16 <= bytes; b += 16) {
    const __m128i v0 = load(r0 + b), v1 = load(r1 + b), v2 = load(r2 + b), v3 = load(r3 + b);
    // Four bytes add up to at most 4 * 255 = 1020, so the 16-bit lanes can't overflow.
    const __m128i even =
        _mm_add_epi16(_mm_add_epi16(_mm_and_si128(v0, lowBytes), _mm_and_si128(v1, lowBytes)),
                      _mm_add_epi16(_mm_and_si128(v2, lowBytes), _mm_and_si128(v3, lowBytes)));
    const __m128i odd = _mm_add_epi16(_mm_add_epi16(high(v0), high(v1)), _mm_add_epi16(high(v2), high(v3)));
    // Even holds the sums of bytes 0, 2, 4 and so on, odd those of 1, 3, 5; the low unpack
    // restores bytes 0 to 7, the high one 8 to 15.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + b), _mm_unpacklo_epi16(even, odd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + b + 8), _mm_unpackhi_epi16(even, odd));
  }
  // At most 15 bytes are left here.
  for (; b < bytes; ++b) sums[b] = static_cast<uint16_t>(r0[b] + r1[b] + r2[b] + r3[b]);
}

}  // namespace pixel_detail
