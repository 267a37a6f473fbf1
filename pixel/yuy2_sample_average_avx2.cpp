// yuy2_sample_average_avx2.cpp: a picture row of the box grid straight from YUY2 rows on 256-bit
// registers, eight picture pixels a step, chosen at run time.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "row_kernels.h"
#include "yuy2_avx2_colours.h"

namespace {

using namespace pixel_detail;

// The conversion's arithmetic (yuy2_avx2_colours.h), but a lane is one picture pixel's sample
// rather than a pair: its luma factor takes the pair's first or second Y as the sample's column says,
// and the lane keeps only that pixel.
struct Avx2Constants : YUY2ColourConstantsAVX2 {
  __m256i pairOffset = _mm256_set1_epi32(~3);
  __m256i secondSample = _mm256_set1_epi32(16);
  __m256i byteMax = _mm256_set1_epi16(255);
  __m256i byteMaxDwords = _mm256_set1_epi32(255);
  __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Each half's 16 bytes B0..B3 G0..G3 R0..R3 R0..R3 to the 12 bytes B0 G0 R0 ... R3, or to the 16
  // bytes B0 G0 R0 0 ... R3 0.
  __m256i bgr = _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1,  //
                                 0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
  __m256i argb = _mm256_setr_epi8(0, 4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1,  //
                                  0, 4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1);
};

// The eight pixels' sums over their 16 samples: blue and green as words (B0..B3 G0..G3 in each
// half), red as dwords.
struct Sums {
  __m256i blueGreen = _mm256_setzero_si256();
  __m256i red = _mm256_setzero_si256();
};

// Adds the clamped colours of eight samples: each lane of `yuy2` holds its sample's pair, and the
// lane's luma factor picks the pair's first or second Y.
[[gnu::always_inline]] inline void AddSamples(const Avx2Constants& k, __m256i yuy2, __m256i lumaFactors,
                                              Sums& sums) {
  const __m256i y = _mm256_and_si256(_mm256_slli_epi16(yuy2, 4), k.scaledBytes);
  const __m256i uv = _mm256_and_si256(_mm256_srli_epi16(yuy2, 4), k.scaledBytes);
  const __m256i luma = _mm256_madd_epi16(y, lumaFactors);
  auto colour = [&](__m256i factors, __m256i bias) {
    return _mm256_srai_epi32(_mm256_add_epi32(luma, _mm256_add_epi32(_mm256_madd_epi16(uv, factors), bias)),
                             16);
  };
  const __m256i blue = colour(k.blueFactors, k.blueBias), green = colour(k.greenFactors, k.greenBias);
  const __m256i red = colour(k.redFactors, k.redBias);
  const __m256i zero = _mm256_setzero_si256();
  // Every value fits a signed word (-277..534), so the pack saturates nothing; the clamp does.
  const __m256i blueGreen =
      _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(blue, green), zero), k.byteMax);
  sums.blueGreen = _mm256_add_epi16(sums.blueGreen, blueGreen);
  sums.red = _mm256_add_epi32(sums.red, _mm256_min_epi32(_mm256_max_epi32(red, zero), k.byteMaxDwords));
}

// The pairs of one row at eight byte offsets, one per lane. Zen 3 loads them one by one faster than
// its gather instruction does.
[[gnu::always_inline]] inline __m256i LoadPairs(const BYTE* row, const uint32_t* offsets) {
  auto load = [row](uint32_t offset) {
    int value;
    std::memcpy(&value, row + offset, 4);
    return _mm_cvtsi32_si128(value);
  };
  auto four = [&](const uint32_t* o) {
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(load(o[0]), load(o[1])),
                              _mm_unpacklo_epi32(load(o[2]), load(o[3])));
  };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(four(offsets)), four(offsets + 4), 1);
}

// The 16 samples of pixels whose first sample sits at 16.16 positions `first`.
[[gnu::always_inline]] inline Sums SumEightPixels(const Avx2Constants& k, const SampleRows& rows,
                                                  __m256i first, uint32_t quarter) {
  Sums sums;
  for (uint32_t s = 0; s < 4; ++s) {
    const __m256i position = _mm256_add_epi32(first, _mm256_set1_epi32(static_cast<int>(s * quarter)));
    // Byte offset of the sample's pair (column / 2 x 4), and 16 for a sample in the pair's second pixel.
    uint32_t offsets[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets),
                        _mm256_and_si256(_mm256_srli_epi32(position, 15), k.pairOffset));
    const __m256i lumaFactors =
        _mm256_sllv_epi32(k.firstLuma, _mm256_and_si256(_mm256_srli_epi32(position, 12), k.secondSample));
    for (const BYTE* row : rows.row)
      if (row != nullptr) AddSamples(k, LoadPairs(row, offsets), lumaFactors, sums);
  }
  return sums;
}

// The averages of eight pixels, each half's bytes B0..B3 G0..G3 R0..R3 R0..R3.
[[gnu::always_inline]] inline __m256i Averages(const Sums& sums) {
  const __m256i red = _mm256_srli_epi32(sums.red, 4);
  return _mm256_packus_epi16(_mm256_srli_epi16(sums.blueGreen, 4), _mm256_packs_epi32(red, red));
}

// Eight pixels at p: 24-bit ones as two 16-byte stores, of which the last four bytes are the next
// pixels' to overwrite; 32-bit ones (alpha 0) as one store.
template <int kDstBytes>
[[gnu::always_inline]] inline void StoreEight(const Avx2Constants& k, __m256i averages, BYTE* p) {
  if constexpr (kDstBytes == 3) {
    const __m256i bgr = _mm256_shuffle_epi8(averages, k.bgr);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(bgr));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_extracti128_si256(bgr, 1));
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_shuffle_epi8(averages, k.argb));
  }
}

template <int kDstBytes>
void AverageRow(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width) {
  const Avx2Constants k;
  const uint32_t quarter = step / 4;
  const __m256i laneSteps = _mm256_mullo_epi32(k.lanes, _mm256_set1_epi32(static_cast<int>(step)));
  // A 24-bit step's store reaches four bytes past its pixels: two more pixels must follow.
  constexpr ptrdiff_t kFollowing = kDstBytes == 3 ? 2 : 0;
  ptrdiff_t i = 0;
  for (; i + 8 + kFollowing <= width; i += 8, pDst += 8 * kDstBytes) {
    const __m256i first =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(i) * step)), laneSteps);
    StoreEight<kDstBytes>(k, Averages(SumEightPixels(k, rows, first, quarter)), pDst);
  }
  // Lanes past the row's end repeat its last pixel, so their samples stay inside the row.
  const __m256i lastPixel = _mm256_set1_epi32(static_cast<int>(width - 1));
  for (; i < width; i += 8, pDst += 8 * kDstBytes) {
    const __m256i pixels =
        _mm256_min_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(i)), k.lanes), lastPixel);
    const __m256i first = _mm256_mullo_epi32(pixels, _mm256_set1_epi32(static_cast<int>(step)));
    BYTE block[32];
    StoreEight<kDstBytes>(k, Averages(SumEightPixels(k, rows, first, quarter)), block);
    std::memcpy(pDst, block, static_cast<size_t>(std::min<ptrdiff_t>(width - i, 8)) * kDstBytes);
  }
}

}  // namespace

namespace pixel_detail {

void AverageYUY2SamplesRow_AVX2(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width,
                                int dstBytes) {
  if (dstBytes == 4)
    AverageRow<4>(rows, step, pDst, width);
  else
    AverageRow<3>(rows, step, pDst, width);
}

}  // namespace pixel_detail
