// yuy2_to_argb_sse2.cpp: the YUY2-to-ARGB conversion on 128-bit SSE2 registers.
#include <emmintrin.h>

#include <cstring>

#include "bgr24_pack_sse2.h"
#include "pixel/yuy2_to_argb.h"
#include "yuy2_rows.h"

namespace {

using namespace pixel_detail;

// Every sum is formed exactly in 32-bit lanes by multiply-and-add of 16-bit pairs. The inputs are
// scaled by 16 first, so a lane holds 65536 times the 12-bit fixed-point sum: its high 16 bits are
// the floor shift by 12, a signed 16-bit value, and taking them needs no narrowing. The lanes are
// planar (one colour per register) and meet in B, G, R, A order only at the end.
struct Sse2Constants {
  __m128i lowBytes = _mm_set1_epi16(0x00FF);
  __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
  __m128i highWords = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
  __m128i chromaBias = _mm_set1_epi16(128 * 16);
  // (16 Y, -145) . (4768, 8192) = 16 x (4768 x (Y - 16) + 2048).
  __m128i lumaBias = _mm_set1_epi16(-145);
  __m128i lumaFactors = _mm_set1_epi32((8192 << 16) | kLumaFactor);
  // (16 (U - 128), 16 (V - 128)) pairs against each colour's two chroma factors.
  __m128i blueFactors = _mm_set1_epi32(kBlueFromU & 0xFFFF);
  __m128i greenFactors = _mm_set1_epi32((kGreenFromV << 16) | (kGreenFromU & 0xFFFF));
  __m128i redFactors = _mm_set1_epi32(kRedFromV << 16);
  __m128i opaqueHigh = _mm_set1_epi32(255 << 16);
};

[[gnu::always_inline]] inline __m128i Colour(__m128i luma, __m128i chroma, __m128i factors) {
  return _mm_add_epi32(luma, _mm_madd_epi16(chroma, factors));
}

// Two colours' high halves side by side: words first0 second0 first1 second1 ...
[[gnu::always_inline]] inline __m128i HighWordPairs(const Sse2Constants& k, __m128i first, __m128i second) {
  return _mm_or_si128(_mm_srli_epi32(first, 16), _mm_and_si128(second, k.highWords));
}

struct EightPixels {
  __m128i first, second;  // pixels 0..3 and 4..7 as B, G, R, A
};

// 16 source bytes (Y0 U0 Y1 V0 ... Y7 V3) to 8 pixels B, G, R, A.
[[gnu::always_inline]] inline EightPixels ConvertEightPixels(const Sse2Constants& k, const BYTE* pSrc) {
  const __m128i yuy2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc));
  const __m128i y = _mm_slli_epi16(_mm_and_si128(yuy2, k.lowBytes), 4);
  const __m128i uv = _mm_sub_epi16(_mm_srli_epi16(_mm_and_si128(yuy2, k.highBytes), 4), k.chromaBias);

  const __m128i lumaLo = _mm_madd_epi16(_mm_unpacklo_epi16(y, k.lumaBias), k.lumaFactors);
  const __m128i lumaHi = _mm_madd_epi16(_mm_unpackhi_epi16(y, k.lumaBias), k.lumaFactors);
  // Each pair's (U, V) once for each of its two pixels.
  const __m128i uvLo = _mm_unpacklo_epi32(uv, uv);
  const __m128i uvHi = _mm_unpackhi_epi32(uv, uv);

  const __m128i blueGreenLo =
      HighWordPairs(k, Colour(lumaLo, uvLo, k.blueFactors), Colour(lumaLo, uvLo, k.greenFactors));
  const __m128i blueGreenHi =
      HighWordPairs(k, Colour(lumaHi, uvHi, k.blueFactors), Colour(lumaHi, uvHi, k.greenFactors));
  const __m128i redAlphaLo =
      _mm_or_si128(_mm_srli_epi32(Colour(lumaLo, uvLo, k.redFactors), 16), k.opaqueHigh);
  const __m128i redAlphaHi =
      _mm_or_si128(_mm_srli_epi32(Colour(lumaHi, uvHi, k.redFactors), 16), k.opaqueHigh);

  // Saturation to 0..255 is the only clamp; then B G pairs meet R A pairs.
  const __m128i blueGreen = _mm_packus_epi16(blueGreenLo, blueGreenHi);
  const __m128i redAlpha = _mm_packus_epi16(redAlphaLo, redAlphaHi);
  return {_mm_unpacklo_epi16(blueGreen, redAlpha), _mm_unpackhi_epi16(blueGreen, redAlpha)};
}

[[gnu::always_inline]] inline void StoreEightBGRA(const EightPixels& p, BYTE* pDst) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), p.first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + 16), p.second);
}

// 24 bytes exactly: twelve and four in one store, the last eight in another.
[[gnu::always_inline]] inline void StoreEightBGR24(const Bgr24PackMasks& m, const EightPixels& p,
                                                   BYTE* pDst) {
  const __m128i first = PackFourBGRAToBGR24(m, p.first), second = PackFourBGRAToBGR24(m, p.second);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), _mm_or_si128(first, _mm_slli_si128(second, 12)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst + 16), _mm_srli_si128(second, 4));
}

// Runs convertStore(source, destination) over a row: eight pixels at a time, then the last one to
// three pairs through local blocks, so nothing past the row is read or written.
template <int kDstPixelBytes, typename ConvertStore>
[[gnu::always_inline]] inline void ForEachEightPixels(const BYTE* pSrc, BYTE* pDst, size_t pairs,
                                                      ConvertStore convertStore) {
  for (; pairs >= 4; pairs -= 4, pSrc += 16, pDst += 8 * kDstPixelBytes) convertStore(pSrc, pDst);
  if (pairs == 0) return;
  alignas(16) BYTE src[16] = {};
  alignas(16) BYTE dst[8 * 4];
  std::memcpy(src, pSrc, pairs * 4);
  convertStore(src, dst);
  std::memcpy(pDst, dst, pairs * 2 * kDstPixelBytes);
}

void YUY2ToBGRARow_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const Sse2Constants k;
  ForEachEightPixels<4>(pSrc, pDst, pairs,
                        [&](const BYTE* s, BYTE* d) { StoreEightBGRA(ConvertEightPixels(k, s), d); });
}

}  // namespace

void ConvertYUY2ToARGB_SSE2(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                            DWORD dstWidth, DWORD dstHeight, LONG dstStride) {
  ForEachYUY2Row(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight, dstStride,
                 YUY2ToBGRARow_SSE2);
}

void ConvertYUY2RowToBGR24_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const Sse2Constants k;
  const Bgr24PackMasks m;
  ForEachEightPixels<3>(pSrc, pDst, pairs,
                        [&](const BYTE* s, BYTE* d) { StoreEightBGR24(m, ConvertEightPixels(k, s), d); });
}
