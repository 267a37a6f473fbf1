// picture_repack.cpp: BGRA32 to BGR24 and back, and YUY2 straight into BGR24 rows.
#include "pixel/picture_repack.h"

#include <emmintrin.h>

#include <cstring>

#include "bgr24_pack_sse2.h"
#include "bgr24_rows.h"
#include "image_size.h"
#include "yuy2_rows.h"

namespace pixel_detail {

namespace {

// The stores below OR shifted results together, so they rely on the twelve packed bytes sitting at
// the bottom of the register with the top four bytes zero.
[[gnu::always_inline]] inline __m128i PackFourPixels(const Bgr24PackMasks& m, const BYTE* pSrc) {
  return PackFourBGRAToBGR24(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc)));
}

}  // namespace

// SSE2 (baseline on x86-64): sixteen pixels per step into three whole stores, then four-pixel
// steps whose 16-byte store runs only while it stays inside the row, then pixel by pixel.
void PackRowBGRA32ToBGR24_SSE2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width) {
  const Bgr24PackMasks m;
  auto store = [](BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
  ptrdiff_t x = 0;
  for (; x + 16 <= width; x += 16, pSrc += 64, pDst += 48) {
    const __m128i t0 = PackFourPixels(m, pSrc), t1 = PackFourPixels(m, pSrc + 16);
    const __m128i t2 = PackFourPixels(m, pSrc + 32), t3 = PackFourPixels(m, pSrc + 48);
    // The 48 output bytes are split 12 + 4, 8 + 8 and 4 + 12 across neighbouring groups, so each
    // store is full and none overlaps another.
    store(pDst, _mm_or_si128(t0, _mm_slli_si128(t1, 12)));
    store(pDst + 16, _mm_or_si128(_mm_srli_si128(t1, 4), _mm_slli_si128(t2, 8)));
    store(pDst + 32, _mm_or_si128(_mm_srli_si128(t2, 8), _mm_slli_si128(t3, 4)));
  }
  // Each step writes 16 bytes but advances 12, and the next step overwrites the four extra ones.
  // Six remaining pixels leave 18 bytes, enough for the store; five would leave 15. A width of 22
  // takes one 16-pixel step, one step here and two single pixels.
  for (; x + 6 <= width; x += 4, pSrc += 16, pDst += 12) store(pDst, PackFourPixels(m, pSrc));
  for (; x < width; ++x, pSrc += 4, pDst += 3) std::memcpy(pDst, pSrc, 3);
}

}  // namespace pixel_detail

namespace {

using namespace pixel_detail;

void WidenRowBGR24ToBGRA32(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width) {
  const __m128i colour = _mm_set1_epi64x(0x0000000000FFFFFFll);
  const __m128i shiftedColour = _mm_set1_epi64x(0x00FFFFFF00000000ll);
  ptrdiff_t x = 0;
  for (; x + 6 <= width; x += 4, pSrc += 12, pDst += 16) {  // a 16-byte load stays in the row
    const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc));
    const __m128i pairs = _mm_unpacklo_epi64(bgr, _mm_srli_si128(bgr, 6));  // bytes 0..7, 6..13
    // Each 64-bit lane starts with two 3-byte pixels. The first stays in bytes 0..2, and the shift
    // by 8 bits moves the second from bytes 3..5 to 4..6. The masks clear bytes 3 and 7, which
    // become alpha 0.
    const __m128i bgra =
        _mm_or_si128(_mm_and_si128(pairs, colour), _mm_and_si128(_mm_slli_epi64(pairs, 8), shiftedColour));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), bgra);
  }
  for (; x < width; ++x, pSrc += 3, pDst += 4) {
    std::memcpy(pDst, pSrc, 3);
    pDst[3] = 0;
  }
}

using PackRowFn = void (*)(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width);

// The processor is queried once, when the local static is first initialised, which C++ makes safe
// across threads; later calls only read the pointer.
PackRowFn SelectedPackRow() {
  static const PackRowFn selected =
      __builtin_cpu_supports("avx2") ? PackRowBGRA32ToBGR24_AVX2 : PackRowBGRA32ToBGR24_SSE2;
  return selected;
}

using ConvertRowFn = void (*)(const BYTE* pSrc, BYTE* pDst, size_t pairs);

// The compiler's check covers both the instruction set and the system saving the 256-bit state.
ConvertRowFn SelectedYUY2RowToBGR24() {
  static const ConvertRowFn selected =
      __builtin_cpu_supports("avx2") ? ConvertYUY2RowToBGR24_AVX2 : ConvertYUY2RowToBGR24_SSE2;
  return selected;
}

// Only the source row is mirrored: with height 3 and reversed order, destination row 0 reads
// source row 2. The offset is multiplied in pointer width because rowBytes is ptrdiff_t.
const BYTE* SourceRow(const BYTE* pSrc, ptrdiff_t rowBytes, LONG height, LONG row, RowOrder order) {
  const LONG sourceRow = order == RowOrder::kReversed ? height - 1 - row : row;
  return pSrc + sourceRow * rowBytes;
}

}  // namespace

HRESULT RepackBGRA32ToBGR24(const BYTE* pSrc, LONG width, LONG height, RowOrder order, BYTE* pDst) {
  if (HRESULT hr = CheckImages(pSrc, pDst, width, height); FAILED(hr)) return hr;
  const ptrdiff_t srcRowBytes = RowBytes(width, 4);
  const ptrdiff_t dstRowBytes = RowBytes(width, 3);
  const PackRowFn packRow = SelectedPackRow();
  for (LONG row = 0; row < height; ++row) {
    packRow(SourceRow(pSrc, srcRowBytes, height, row, order), pDst + row * dstRowBytes, width);
  }
  return S_OK;
}

// The vector loop runs across row boundaries, so the pixel-by-pixel tail is needed once per image
// instead of once per row. The pixel count is formed in pointer width, so a large width x height
// does not overflow LONG.
HRESULT WidenBGR24ToBGRA32(const BYTE* pSrc, LONG width, LONG height, BYTE* pDst) {
  if (HRESULT hr = CheckImages(pSrc, pDst, width, height); FAILED(hr)) return hr;
  // Rows have no gaps, so the image is one long row.
  WidenRowBGR24ToBGRA32(pSrc, pDst, static_cast<ptrdiff_t>(width) * height);
  return S_OK;
}

HRESULT ConvertYUY2ToBGR24(const BYTE* pSrc, LONG width, LONG height, RowOrder order, BYTE* pDst) {
  if (HRESULT hr = CheckImages(pSrc, pDst, width, height); FAILED(hr)) return hr;
  // Two pixels share one U and V, so an odd width is refused before anything is written, whereas
  // the ARGB variants skip the last pixel.
  if (width % 2 != 0) return E_INVALIDARG;
  const ptrdiff_t srcRowBytes = RowBytes(width, 2);
  const ptrdiff_t dstRowBytes = RowBytes(width, 3);
  const ConvertRowFn convertRow = SelectedYUY2RowToBGR24();
  for (LONG row = 0; row < height; ++row) {
    convertRow(SourceRow(pSrc, srcRowBytes, height, row, order), pDst + row * dstRowBytes,
               static_cast<size_t>(width) / 2);
  }
  return S_OK;
}
