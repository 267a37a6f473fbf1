// yuv_matrix_to_yuy2_avx2.cpp: planar YUV rows into YUY2 order with another matrix on AVX2 registers,
// thirty-two pixels a step in the reference's arithmetic, the rest of the row by the SSE2 row.
#include <immintrin.h>

#include "row_kernels.h"

namespace pixel_detail {
namespace {

constexpr size_t kPairsPerStep = 16;

__m256i FactorPairs(int16_t ofU, int16_t ofV) {
  return _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(ofV)) << 16 |
                                                static_cast<uint16_t>(ofU)));
}

// Sixteen weighted sums of the (u, v) pairs as words, in pair order: the in-lane unpacks and packs
// undo each other's lane split.
__m256i Weighted(__m256i pairsLow, __m256i pairsHigh, __m256i factors) {
  const __m256i half = _mm256_set1_epi32(1 << 13);
  const __m256i low = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairsLow, factors), half), 14);
  const __m256i high = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairsHigh, factors), half), 14);
  return _mm256_packs_epi32(low, high);
}

// Eight signed words, each twice: the luma change of both pixels of a pair.
__m256i EachTwice(__m128i words) {
  const __m256i wide = _mm256_cvtepi16_epi32(words);
  return _mm256_or_si256(_mm256_and_si256(wide, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(wide, 16));
}

// Thirty-two luma bytes, each pair's change added, interleaved with their sixteen chroma pairs.
void StoreRow(const BYTE* pY, __m256i lumaChange, __m256i chroma, BYTE* pDst) {
  const __m128i* y = reinterpret_cast<const __m128i*>(pY);
  const __m256i yLow = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(y)),
                                        EachTwice(_mm256_castsi256_si128(lumaChange)));
  const __m256i yHigh = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(y + 1)),
                                         EachTwice(_mm256_extracti128_si256(lumaChange, 1)));
  const __m256i lumaBytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(yLow, yHigh), 0xD8);
  // Pairs 0-3 and 8-11, then 4-7 and 12-15.
  const __m256i low = _mm256_unpacklo_epi8(lumaBytes, chroma), high = _mm256_unpackhi_epi8(lumaBytes, chroma);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst), _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst + 32), _mm256_permute2x128_si256(low, high, 0x31));
}

}  // namespace

void ChangePlanarMatrixToYUY2Row_AVX2(const PlanarRows& rows, size_t pairs, const YuvMatrixChange& change) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  const __m256i middle = _mm256_set1_epi16(128);
  const __m256i luma = FactorPairs(change.yu, change.yv);
  const __m256i blue = FactorPairs(change.uu, change.uv);
  const __m256i red = FactorPairs(change.vu, change.vv);
  for (size_t i = 0; i < whole; i += kPairsPerStep) {
    const __m256i u = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.pU + i))), middle);
    const __m256i v = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.pV + i))), middle);
    const __m256i pairsLow = _mm256_unpacklo_epi16(u, v), pairsHigh = _mm256_unpackhi_epi16(u, v);
    const __m256i lumaChange = Weighted(pairsLow, pairsHigh, luma);
    // Per lane U then V of eight pairs, then interleaved U V U V ... in pair order.
    const __m256i chromaPlanes =
        _mm256_packus_epi16(_mm256_add_epi16(Weighted(pairsLow, pairsHigh, blue), middle),
                            _mm256_add_epi16(Weighted(pairsLow, pairsHigh, red), middle));
    const __m256i chroma = _mm256_unpacklo_epi8(chromaPlanes, _mm256_srli_si256(chromaPlanes, 8));
    StoreRow(rows.pY + 2 * i, lumaChange, chroma, rows.pDst + 4 * i);
    if (rows.pY2 != nullptr) StoreRow(rows.pY2 + 2 * i, lumaChange, chroma, rows.pDst2 + 4 * i);
  }
  const PlanarRows rest = {rows.pY + 2 * whole,   rows.pY2 != nullptr ? rows.pY2 + 2 * whole : nullptr,
                           rows.pU + whole,       rows.pV + whole,
                           rows.pDst + 4 * whole, rows.pDst2 != nullptr ? rows.pDst2 + 4 * whole : nullptr};
  ChangePlanarMatrixToYUY2Row_SSE2(rest, pairs - whole, change);
}

}  // namespace pixel_detail
