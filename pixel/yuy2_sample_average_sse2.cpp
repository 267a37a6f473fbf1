// yuy2_sample_average_sse2.cpp: a picture row of the box grid straight from YUY2 rows on 128-bit SSE2
// registers, four picture pixels a step.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "row_kernels.h"
#include "yuy2_sse2.h"

namespace {

using namespace pixel_detail;

// The arithmetic of the AVX2 row (yuy2_sample_average_avx2.cpp) on four lanes; SSE2 has no variable
// shift, so a lane's luma factor (the pair's first or second Y) is chosen by mask.
struct SampleConstants : Sse2Constants {
  __m128i otherLuma = _mm_xor_si128(firstLuma, secondLuma);
  __m128i byteMax = _mm_set1_epi16(255);
};

// The four pixels' sums over their 16 samples as words: B0..B3 G0..G3, and R0..R3 twice.
struct Sums {
  __m128i blueGreen = _mm_setzero_si128();
  __m128i red = _mm_setzero_si128();
};

[[gnu::always_inline]] inline void AddSamples(const SampleConstants& k, __m128i yuy2, __m128i lumaFactors,
                                              Sums& sums) {
  const __m128i y = _mm_and_si128(_mm_slli_epi16(yuy2, 4), k.scaledBytes);
  const __m128i uv = _mm_and_si128(_mm_srli_epi16(yuy2, 4), k.scaledBytes);
  const __m128i luma = _mm_madd_epi16(y, lumaFactors);
  auto colour = [&](__m128i factors, __m128i bias) {
    return _mm_srai_epi32(_mm_add_epi32(luma, _mm_add_epi32(_mm_madd_epi16(uv, factors), bias)), 16);
  };
  const __m128i red = colour(k.redFactors, k.redBias);
  const __m128i zero = _mm_setzero_si128();
  auto clamp = [&](__m128i words) { return _mm_min_epi16(_mm_max_epi16(words, zero), k.byteMax); };
  // Every value fits a signed word (-277..534), so the packs saturate nothing; the clamp does.
  sums.blueGreen = _mm_add_epi16(sums.blueGreen, clamp(_mm_packs_epi32(colour(k.blueFactors, k.blueBias),
                                                                       colour(k.greenFactors, k.greenBias))));
  sums.red = _mm_add_epi16(sums.red, clamp(_mm_packs_epi32(red, red)));
}

// The pairs of one row at four byte offsets, one per lane.
[[gnu::always_inline]] inline __m128i LoadPairs(const BYTE* row, const uint32_t (&offsets)[4]) {
  auto load = [row](uint32_t offset) {
    int value;
    std::memcpy(&value, row + offset, 4);
    return _mm_cvtsi32_si128(value);
  };
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(load(offsets[0]), load(offsets[1])),
                            _mm_unpacklo_epi32(load(offsets[2]), load(offsets[3])));
}

// The 16 samples of four pixels whose first samples sit at 16.16 positions first[0..3] (also in
// `firstLanes`).
[[gnu::always_inline]] inline Sums SumFourPixels(const SampleConstants& k, const SampleRows& rows,
                                                 const uint32_t (&first)[4], __m128i firstLanes,
                                                 uint32_t quarter) {
  Sums sums;
  for (uint32_t s = 0; s < 4; ++s) {
    const uint32_t shift = s * quarter;
    const uint32_t offsets[4] = {(first[0] + shift) >> 17 << 2, (first[1] + shift) >> 17 << 2,
                                 (first[2] + shift) >> 17 << 2, (first[3] + shift) >> 17 << 2};
    // A sample in its pair's second pixel (bit 16 of the position) takes the second Y.
    const __m128i position = _mm_add_epi32(firstLanes, _mm_set1_epi32(static_cast<int>(shift)));
    const __m128i second = _mm_srai_epi32(_mm_slli_epi32(position, 15), 31);
    const __m128i lumaFactors = _mm_xor_si128(k.firstLuma, _mm_and_si128(second, k.otherLuma));
    for (const BYTE* row : rows.row)
      if (row != nullptr) AddSamples(k, LoadPairs(row, offsets), lumaFactors, sums);
  }
  return sums;
}

// The averages of four pixels as 32-bit pixels, alpha 0.
[[gnu::always_inline]] inline __m128i Averages(const Sums& sums) {
  const __m128i blueGreen = _mm_srli_epi16(sums.blueGreen, 4), red = _mm_srli_epi16(sums.red, 4);
  const __m128i pairs = _mm_unpacklo_epi16(blueGreen, _mm_srli_si128(blueGreen, 8));  // B0 G0 B1 G1 ...
  const __m128i reds = _mm_unpacklo_epi16(red, _mm_setzero_si128());                  // R0 0 R1 0 ...
  return _mm_packus_epi16(_mm_unpacklo_epi32(pairs, reds), _mm_unpackhi_epi32(pairs, reds));
}

// A whole 16-byte store while the four pixels' 16 bytes stay inside the row (24-bit: the next step
// overwrites the last four); the row's last pixels go through a local block.
template <int kDstBytes>
void AverageRow(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width) {
  const SampleConstants k;
  const Bgr24PackMasks m;
  const uint32_t quarter = step / 4;
  constexpr ptrdiff_t kFollowing = kDstBytes == 3 ? 2 : 0;
  for (ptrdiff_t i = 0; i < width; i += 4, pDst += 4 * kDstBytes) {
    // Lanes past the row's end repeat its last pixel, so their samples stay inside the row.
    uint32_t first[4];
    for (int lane = 0; lane < 4; ++lane)
      first[lane] = static_cast<uint32_t>(std::min<ptrdiff_t>(i + lane, width - 1)) * step;
    const __m128i firstLanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    __m128i pixels = Averages(SumFourPixels(k, rows, first, firstLanes, quarter));
    if constexpr (kDstBytes == 3) pixels = PackFourARGBToBGR24(m, pixels);
    if (i + 4 + kFollowing <= width) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), pixels);
    } else {
      alignas(16) BYTE block[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(block), pixels);
      std::memcpy(pDst, block, static_cast<size_t>(std::min<ptrdiff_t>(width - i, 4)) * kDstBytes);
    }
  }
}

}  // namespace

namespace pixel_detail {

void AverageYUY2SamplesRow_SSE2(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width,
                                int dstBytes) {
  if (dstBytes == 4)
    AverageRow<4>(rows, step, pDst, width);
  else
    AverageRow<3>(rows, step, pDst, width);
}

}  // namespace pixel_detail
