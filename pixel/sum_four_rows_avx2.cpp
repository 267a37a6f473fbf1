// sum_four_rows_avx2.cpp: the box scaler's vertical pass on 256-bit registers, chosen at run time.
#include <immintrin.h>

#include "row_kernels.h"

namespace pixel_detail {

// Sixteen bytes of each row widened in order to sixteen words, then added; the tail word by word.
void SumFourRows_AVX2(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums) {
  const BYTE* r0 = rows.row[0] + offset;
  const BYTE* r1 = rows.row[1] + offset;
  const BYTE* r2 = rows.row[2] + offset;
  const BYTE* r3 = rows.row[3] + offset;
  auto widen = [](const BYTE* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  };
  ptrdiff_t b = 0;
  for (; b + 32 <= bytes; b += 32) {
    const __m256i low = _mm256_add_epi16(_mm256_add_epi16(widen(r0 + b), widen(r1 + b)),
                                         _mm256_add_epi16(widen(r2 + b), widen(r3 + b)));
    const __m256i high = _mm256_add_epi16(_mm256_add_epi16(widen(r0 + b + 16), widen(r1 + b + 16)),
                                          _mm256_add_epi16(widen(r2 + b + 16), widen(r3 + b + 16)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + b), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + b + 16), high);
  }
  for (; b + 16 <= bytes; b += 16) {
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(widen(r0 + b), widen(r1 + b)),
                                         _mm256_add_epi16(widen(r2 + b), widen(r3 + b)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + b), sum);
  }
  for (; b < bytes; ++b) sums[b] = static_cast<uint16_t>(r0[b] + r1[b] + r2[b] + r3[b]);
}

}  // namespace pixel_detail
