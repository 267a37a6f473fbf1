// to_yuy2_sse2.cpp: the byte-moving conversions to YUY2 on SSE2 registers, sixteen pixels a step,
// the rest of the row by the reference.
#include <emmintrin.h>

#include "pixel/to_yuy2.h"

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

// Sixteen luma bytes and eight U, V pairs interleaved (U0 V0 U1 V1 ...) into 32 YUY2 bytes.
void StoreLumaWithChroma(__m128i luma, __m128i chroma, BYTE* dst) {
  Store(dst, _mm_unpacklo_epi8(luma, chroma));
  Store(dst + 16, _mm_unpackhi_epi8(luma, chroma));
}

}  // namespace

void UYVYToYUY2Row_SSE2(const BYTE* src, BYTE* dst, size_t pairs) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  for (size_t i = 0; i < whole; i += kPairsPerStep / 2, src += 16, dst += 16) {
    const __m128i words = Load(src);
    Store(dst, _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8)));
  }
  UYVYToYUY2Row_Reference(src, dst, pairs - whole);
}

void NV12ToYUY2Row_SSE2(const BYTE* y, const BYTE* uv, BYTE* dst, size_t pairs) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  for (size_t i = 0; i < whole; i += kPairsPerStep, y += 16, uv += 16, dst += 32) {
    StoreLumaWithChroma(Load(y), Load(uv), dst);
  }
  NV12ToYUY2Row_Reference(y, uv, dst, pairs - whole);
}

void PlanarToYUY2Row_SSE2(const BYTE* y, const BYTE* u, const BYTE* v, BYTE* dst, size_t pairs) {
  const size_t whole = pairs - pairs % kPairsPerStep;
  for (size_t i = 0; i < whole; i += kPairsPerStep, y += 16, u += 8, v += 8, dst += 32) {
    StoreLumaWithChroma(Load(y), _mm_unpacklo_epi8(Load64(u), Load64(v)), dst);
  }
  PlanarToYUY2Row_Reference(y, u, v, dst, pairs - whole);
}
