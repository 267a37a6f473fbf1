// yuy2_to_argb_mmx.cpp: the YUY2-to-ARGB conversion on 64-bit MMX registers with the SSE shuffle.
#include <mmintrin.h>
#include <xmmintrin.h>

#include "pixel/yuy2_to_argb.h"
#include "yuy2_rows.h"
#include "yuy2_to_argb_mmx_tables.h"

namespace {

using namespace pixel_mmx;

// The chroma arithmetic lives in tables: the integer side reads a pair's U and V and sums three table
// entries into the pair's subtrahends, which leaves the vector side a broadcast, a subtraction and a shift
// per pixel and the narrowing per pair. The loop is bound by its loads and its count of vector
// instructions rather than by the shuffle pipe, so the luma stays one multiply per four pixels and a
// broadcast each: a per-pixel load from a table of broadcast luma words is slower.
template <typename Entry>
__m64 Entry8(const Entry& entry) {
  __m64 value;
  __builtin_memcpy(&value, &entry, sizeof(value));
  return value;
}

__m64 Load8(const BYTE* p) {
  __m64 value;
  __builtin_memcpy(&value, p, sizeof(value));
  return value;
}

void Store8(BYTE* p, __m64 value) {
  __builtin_memcpy(p, &value, sizeof(value));
}

// The luma words 149 Y + kLumaBias of the source's pixels, from the bytes in memory order.
[[gnu::always_inline]] inline __m64 LumaWords(__m64 yuy2) {
  return _mm_mullo_pi16(_mm_or_si64(yuy2, _mm_set1_pi16(static_cast<short>(0xFF00))),
                        _mm_set1_pi16(kLumaStep));
}

// One pair to its 8 destination bytes; kFirstPixel is the pair's first luma word within `luma`.
template <int kFirstPixel>
[[gnu::always_inline]] inline __m64 ConvertPair(const BYTE* pPair, __m64 luma) {
  const size_t u = pPair[1], v = pPair[3];
  const __m64 subtrahend =
      _mm_add_pi16(_mm_add_pi16(Entry8(kSubtrahendOfU.entries[u]), Entry8(kSubtrahendOfV.entries[v])),
                   Entry8(kSubtrahendOfSum.entries[u + v]));
  constexpr int kFirst = kFirstPixel * 0x55, kSecond = (kFirstPixel + 1) * 0x55;
  const __m64 first = _mm_srli_pi16(_mm_subs_pu16(_mm_shuffle_pi16(luma, kFirst), subtrahend), 7);
  const __m64 second = _mm_srli_pi16(_mm_subs_pu16(_mm_shuffle_pi16(luma, kSecond), subtrahend), 7);
  return _mm_adds_pu8(_mm_packs_pu16(first, second), Entry8(kLift.entries[u]));
}

void YUY2ToARGBRow_MMX(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  // Four pairs per iteration keep the loop's own work small beside the pairs'.
  size_t pair = 0;
  for (; pair + 4 <= pairs; pair += 4) {
    const BYTE* s = pSrc + 4 * pair;
    BYTE* d = pDst + 8 * pair;
    const __m64 luma = LumaWords(Load8(s)), nextLuma = LumaWords(Load8(s + 8));
    Store8(d, ConvertPair<0>(s, luma));
    Store8(d + 8, ConvertPair<2>(s + 4, luma));
    Store8(d + 16, ConvertPair<0>(s + 8, nextLuma));
    Store8(d + 24, ConvertPair<2>(s + 12, nextLuma));
  }
  pSrc += 4 * pair, pDst += 8 * pair, pairs -= pair;
  for (; pairs >= 2; pairs -= 2, pSrc += 8, pDst += 16) {
    const __m64 luma = LumaWords(Load8(pSrc));
    Store8(pDst, ConvertPair<0>(pSrc, luma));
    Store8(pDst + 8, ConvertPair<2>(pSrc + 4, luma));
  }
  if (pairs == 0) return;
  // The last pair alone: only its 4 bytes are read, as the low two words.
  const __m64 lastPair = _mm_insert_pi16(_mm_insert_pi16(_mm_setzero_si64(), pSrc[0] | pSrc[1] << 8, 0),
                                         pSrc[2] | pSrc[3] << 8, 1);
  Store8(pDst, ConvertPair<0>(pSrc, LumaWords(lastPair)));
}

}  // namespace

void ConvertYUY2ToARGB_MMX(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                           DWORD dstWidth, DWORD dstHeight, LONG dstStride) {
  ForEachYUY2Row(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight, dstStride,
                 YUY2ToARGBRow_MMX);
  _mm_empty();  // leave the x87 state usable for the caller
}
