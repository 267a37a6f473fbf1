// yuy2_block_average_avx2.cpp: box averages of YUY2 rows at a column step of 2, 4 or 8 on 256-bit
// registers, the colours summed in planar order before they are ever stored; chosen at run time.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "row_kernels.h"
#include "yuy2_avx2_colours.h"

namespace {

using namespace pixel_detail;

__m256i ByteShuffle(const int8_t (&half)[16]) {
  alignas(32) int8_t mask[32];
  for (int i = 0; i < 16; ++i) mask[i] = mask[i + 16] = half[i];
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(mask));
}

// Each half's colour bytes added up in neighbouring pairs across the rows, each byte times its row's
// weight in `weights` (0 for a column the grid skips): blueRed B01 B23 B45 B67 R01 .. R67, greens
// G01 .. G67 twice, in words (at most 4 x 510).
struct PairSums {
  __m256i blueRed = _mm256_setzero_si256();
  __m256i greens = _mm256_setzero_si256();
};

template <int kRows>
[[gnu::always_inline]] inline PairSums SumPairs(const YUY2ColourConstantsAVX2& k, const YUY2BlockRows& rows,
                                                const __m256i (&weights)[4], size_t at) {
  PairSums sums;
  for (int r = 0; r < kRows; ++r) {
    const PlanarColoursAVX2 colours = ConvertToPlanarColoursAVX2(k, rows.row[r] + at);
    sums.blueRed = _mm256_add_epi16(sums.blueRed, _mm256_maddubs_epi16(colours.blueRed, weights[r]));
    sums.greens = _mm256_add_epi16(sums.greens, _mm256_maddubs_epi16(colours.greens, weights[r]));
  }
  return sums;
}

// Two columns a pixel, each sampled twice: 16 pixels of each row to 8 destination pixels (24 bytes),
// four from each half; the 16 samples are twice the weighted pair sums.
template <int kRows>
void AverageTwoColumns(const YUY2ColourConstantsAVX2& k, const YUY2BlockRows& rows,
                       const __m256i (&weights)[4], BYTE* pDst, size_t& i, size_t pixels) {
  // Per half B0..B3 R0..R3 G0..G3 to B0 G0 R0 .. R3; then the halves' 12 bytes joined.
  const __m256i interleave = ByteShuffle({0, 8, 4, 1, 9, 5, 2, 10, 6, 3, 11, 7, -128, -128, -128, -128});
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  for (; i + 8 <= pixels; i += 8, pDst += 24) {
    const PairSums sums = SumPairs<kRows>(k, rows, weights, i * 4);
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_srli_epi16(sums.blueRed, 3), _mm256_srli_epi16(sums.greens, 3));
    const __m256i joined = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, interleave), join);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), _mm256_castsi256_si128(joined));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst + 16), _mm256_extracti128_si256(joined, 1));
  }
}

// Four columns a pixel, each sampled once: 16 pixels of each row to 4 destination pixels (12 bytes),
// two from each half.
template <int kRows>
void AverageFourColumns(const YUY2ColourConstantsAVX2& k, const YUY2BlockRows& rows,
                        const __m256i (&weights)[4], BYTE* pDst, size_t& i, size_t pixels) {
  // Per half, in bytes, B0 B1 R0 R1 G0 G1 ..: the low half's pixels to bytes 0..5, the high half's to
  // bytes 6..11 of its own half, so that the two halves OR together.
  alignas(32) static constexpr int8_t kInterleave[32] = {
      0,    4,    2,    1,    5,    3,    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
      -128, -128, -128, -128, -128, -128, 0,    4,    2,    1,    5,    3,    -128, -128, -128, -128};
  const __m256i interleave = _mm256_load_si256(reinterpret_cast<const __m256i*>(kInterleave));
  const __m256i ones = _mm256_set1_epi16(1);
  for (; i + 4 <= pixels; i += 4, pDst += 12) {
    const PairSums sums = SumPairs<kRows>(k, rows, weights, i * 8);
    const __m256i blueRed = _mm256_srli_epi32(_mm256_madd_epi16(sums.blueRed, ones), 4);  // B0 B1 R0 R1
    const __m256i greens = _mm256_srli_epi32(_mm256_madd_epi16(sums.greens, ones), 4);    // G0 G1 G0 G1
    const __m256i words = _mm256_packus_epi32(blueRed, greens);
    const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(words, words), interleave);
    const __m128i joined = _mm_or_si128(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst), joined);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(joined, 8));
    __builtin_memcpy(pDst + 8, &last, 4);
  }
}

// Eight columns a pixel, the even ones sampled once (weights 0 for the odd): 16 pixels of each row
// to 2 destination pixels (6 bytes), one from each half.
template <int kRows>
void AverageEightColumns(const YUY2ColourConstantsAVX2& k, const YUY2BlockRows& rows,
                         const __m256i (&weights)[4], BYTE* pDst, size_t& i, size_t pixels) {
  // Per half, in bytes, B R B R G G ..: the low half's pixel to bytes 0..2, the high half's to 3..5.
  alignas(32) static constexpr int8_t kInterleave[32] = {
      0,    4,    1,    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
      -128, -128, -128, 0,    4,    1,    -128, -128, -128, -128, -128, -128, -128, -128, -128, -128};
  const __m256i interleave = _mm256_load_si256(reinterpret_cast<const __m256i*>(kInterleave));
  const __m256i ones = _mm256_set1_epi16(1);
  for (; i + 2 <= pixels; i += 2, pDst += 6) {
    const PairSums sums = SumPairs<kRows>(k, rows, weights, i * 16);
    const __m256i blueRed = _mm256_madd_epi16(sums.blueRed, ones);  // B02 B46 R02 R46
    const __m256i greens = _mm256_madd_epi16(sums.greens, ones);    // G02 G46 twice
    const __m256i words = _mm256_packus_epi32(_mm256_srli_epi32(_mm256_hadd_epi32(blueRed, blueRed), 4),
                                              _mm256_srli_epi32(_mm256_hadd_epi32(greens, greens), 4));
    const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(words, words), interleave);
    const __m128i joined = _mm_or_si128(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    const int head = _mm_cvtsi128_si32(joined);
    const int16_t tail = static_cast<int16_t>(_mm_extract_epi16(joined, 2));
    __builtin_memcpy(pDst, &head, 4);
    __builtin_memcpy(pDst + 4, &tail, 2);
  }
}

}  // namespace

namespace pixel_detail {

// Whole steps of 16 source pixels; the row's last pixels go through the reference.
void AverageYUY2BlocksRow_AVX2(const YUY2BlockRows& rows, int n, BYTE* pDst, size_t pixels) {
  const YUY2ColourConstantsAVX2 k;
  // A step of 8 samples the even columns only: each pair's second byte weighs 0.
  __m256i weights[4];
  for (int r = 0; r < rows.count; ++r)
    weights[r] =
        n == 8 ? _mm256_set1_epi16(rows.weight[r]) : _mm256_set1_epi8(static_cast<char>(rows.weight[r]));
  size_t i = 0;
  // The row count fixed at compile time, so that the rows' loop unrolls.
  auto average = [&](auto count) {
    if (n == 2)
      AverageTwoColumns<decltype(count)::value>(k, rows, weights, pDst, i, pixels);
    else if (n == 4)
      AverageFourColumns<decltype(count)::value>(k, rows, weights, pDst, i, pixels);
    else
      AverageEightColumns<decltype(count)::value>(k, rows, weights, pDst, i, pixels);
  };
  switch (rows.count) {
    case 1:
      average(std::integral_constant<int, 1>{});
      break;
    case 2:
      average(std::integral_constant<int, 2>{});
      break;
    case 3:
      average(std::integral_constant<int, 3>{});
      break;
    default:
      average(std::integral_constant<int, 4>{});
      break;
  }
  if (i == pixels) return;
  YUY2BlockRows rest = rows;
  for (int r = 0; r < rows.count; ++r) rest.row[r] += i * 2 * n;
  AverageYUY2BlocksRow_Reference(rest, n, pDst + i * 3, pixels - i);
}

}  // namespace pixel_detail
