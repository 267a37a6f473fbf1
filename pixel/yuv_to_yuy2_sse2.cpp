// yuv_to_yuy2_sse2.cpp: the YUV rows into YUY2 order on SSE2 registers, sixteen pixels a step, the rest
// of the row by the reference.
#include <emmintrin.h>

#include "row_kernels.h"

namespace pixel_detail {
namespace {

constexpr size_t kPairsPerStep = 8;

__m128i Load(const BYTE* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
__m128i Load64(const BYTE* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
void Store(BYTE* p, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
}

// Sixteen luma bytes and eight U, V pairs (U0 V0 U1 V1 ...) interleaved into 32 YUY2 bytes.
void StoreLumaWithChroma(__m128i luma, __m128i chroma, BYTE* pDst) {
  Store(pDst, _mm_unpacklo_epi8(luma, chroma));
  Store(pDst + 16, _mm_unpackhi_epi8(luma, chroma));
}

}  // namespace

// Each 16-bit word's two bytes swapped, four pairs a register.
void RepackUYVYToYUY2Row_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  for (size_t i = 0; i < whole; i += 4, pSrc += 16, pDst += 16) {
    const __m128i words = Load(pSrc);
    Store(pDst, _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8)));
  }
  RepackUYVYToYUY2Row_Reference(pSrc, pDst, pairs - whole);
}

void InterleaveNV12ToYUY2Row_SSE2(const BYTE* pY, const BYTE* pUV, BYTE* pDst, size_t pairs) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  for (size_t i = 0; i < whole; i += kPairsPerStep, pY += 16, pUV += 16, pDst += 32) {
    StoreLumaWithChroma(Load(pY), Load(pUV), pDst);
  }
  InterleaveNV12ToYUY2Row_Reference(pY, pUV, pDst, pairs - whole);
}

void InterleavePlanarToYUY2Row_SSE2(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pDst,
                                    size_t pairs) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  for (size_t i = 0; i < whole; i += kPairsPerStep, pY += 16, pU += 8, pV += 8, pDst += 32) {
    StoreLumaWithChroma(Load(pY), _mm_unpacklo_epi8(Load64(pU), Load64(pV)), pDst);
  }
  InterleavePlanarToYUY2Row_Reference(pY, pU, pV, pDst, pairs - whole);
}

}  // namespace pixel_detail
