// yuv_matrix_to_yuy2_sse2.cpp: planar YUV rows into YUY2 order with another matrix on SSE2 registers,
// sixteen pixels a step in the reference's arithmetic, the rest of the row by the reference.
#include <emmintrin.h>

#include "row_kernels.h"

namespace pixel_detail {
namespace {

constexpr size_t kPairsPerStep = 8;

// The factors of u and v as the word pairs _mm_madd_epi16 takes against (u, v) pairs.
__m128i FactorPairs(int16_t ofU, int16_t ofV) {
  return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(ofV)) << 16 |
                                             static_cast<uint16_t>(ofU)));
}

// Eight weighted sums of the (u, v) pairs, rounded and shifted as the reference does, as words.
__m128i Weighted(__m128i pairsLow, __m128i pairsHigh, __m128i factors) {
  const __m128i half = _mm_set1_epi32(1 << 13);
  const __m128i low = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairsLow, factors), half), 14);
  const __m128i high = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairsHigh, factors), half), 14);
  return _mm_packs_epi32(low, high);
}

// Sixteen luma bytes, each pair's change added, interleaved with their eight chroma pairs.
void StoreRow(const BYTE* pY, __m128i lumaChange, __m128i chroma, BYTE* pDst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pY));
  const __m128i yLow = _mm_add_epi16(_mm_unpacklo_epi8(y, zero), _mm_unpacklo_epi16(lumaChange, lumaChange));
  const __m128i yHigh = _mm_add_epi16(_mm_unpackhi_epi8(y, zero), _mm_unpackhi_epi16(lumaChange, lumaChange));
  const __m128i lumaBytes = _mm_packus_epi16(yLow, yHigh);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), _mm_unpacklo_epi8(lumaBytes, chroma));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + 16), _mm_unpackhi_epi8(lumaBytes, chroma));
}

}  // namespace

void ChangePlanarMatrixToYUY2Row_SSE2(const PlanarRows& rows, size_t pairs, const YuvMatrixChange& change) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  const __m128i zero = _mm_setzero_si128();
  const __m128i middle = _mm_set1_epi16(128);
  const __m128i luma = FactorPairs(change.yu, change.yv);
  const __m128i blue = FactorPairs(change.uu, change.uv);
  const __m128i red = FactorPairs(change.vu, change.vv);
  for (size_t i = 0; i < whole; i += kPairsPerStep) {
    const __m128i u = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.pU + i)), zero), middle);
    const __m128i v = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows.pV + i)), zero), middle);
    const __m128i pairsLow = _mm_unpacklo_epi16(u, v), pairsHigh = _mm_unpackhi_epi16(u, v);
    const __m128i lumaChange = Weighted(pairsLow, pairsHigh, luma);
    // U0..U7 then V0..V7, then interleaved U0 V0 U1 V1 ...
    const __m128i chromaPlanes = _mm_packus_epi16(_mm_add_epi16(Weighted(pairsLow, pairsHigh, blue), middle),
                                                  _mm_add_epi16(Weighted(pairsLow, pairsHigh, red), middle));
    const __m128i chroma = _mm_unpacklo_epi8(chromaPlanes, _mm_srli_si128(chromaPlanes, 8));
    StoreRow(rows.pY + 2 * i, lumaChange, chroma, rows.pDst + 4 * i);
    if (rows.pY2 != nullptr) StoreRow(rows.pY2 + 2 * i, lumaChange, chroma, rows.pDst2 + 4 * i);
  }
  const PlanarRows rest = {rows.pY + 2 * whole,   rows.pY2 != nullptr ? rows.pY2 + 2 * whole : nullptr,
                           rows.pU + whole,       rows.pV + whole,
                           rows.pDst + 4 * whole, rows.pDst2 != nullptr ? rows.pDst2 + 4 * whole : nullptr};
  ChangePlanarMatrixToYUY2Row_Reference(rest, pairs - whole, change);
}

}  // namespace pixel_detail
