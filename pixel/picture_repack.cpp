// picture_repack.cpp: ARGB to BGR24 and back, and YUY2 straight into BGR24 rows, through the row
// kernels the processor features choose.
#include "pixel/picture_repack.h"

#include "image_size.h"
#include "row_kernels.h"

namespace {

using namespace pixel_detail;

// Maps a destination row to the start of its source row for the two row-by-row conversions below.
// With height 4 in kReversed order, row 0 reads source row 3 and row 3 reads source row 0. The row
// must lie in 0..height - 1, which the callers' loops ensure. The product is formed in the pointer
// width of rowBytes, not in LONG.
const BYTE* SourceRow(const BYTE* pSrc, ptrdiff_t rowBytes, LONG height, LONG row, RowOrder order) {
  const LONG sourceRow = order == RowOrder::kReversed ? height - 1 - row : row;
  return pSrc + sourceRow * rowBytes;
}

}  // namespace

HRESULT RepackARGBToBGR24(const BYTE* pSrc, LONG width, LONG height, RowOrder order, BYTE* pDst) {
  if (HRESULT hr = CheckImages(pSrc, pDst, width, height); FAILED(hr)) return hr;
  const ptrdiff_t srcRowBytes = RowBytes(width, 4);
  const ptrdiff_t dstRowBytes = RowBytes(width, 3);
  // Chosen once per image, so that one variant converts all its rows. A height of 0 skips the loop
  // and still returns S_OK.
  const PackARGBToBGR24RowFn packRow = SelectedPackARGBToBGR24Row();
  for (LONG row = 0; row < height; ++row) {
    packRow(SourceRow(pSrc, srcRowBytes, height, row, order), pDst + row * dstRowBytes, width);
  }
  return S_OK;
}

// The width is cast before the multiplication, so 50000 x 50000 gives 2500000000 pixels, a count
// that would not fit a LONG.
HRESULT WidenBGR24ToARGB(const BYTE* pSrc, LONG width, LONG height, BYTE* pDst) {
  if (HRESULT hr = CheckImages(pSrc, pDst, width, height); FAILED(hr)) return hr;
  // Rows have no gaps, so the image is one long row.
  WidenBGR24ToARGBRow_SSE2(pSrc, pDst, static_cast<ptrdiff_t>(width) * height);
  return S_OK;
}

HRESULT ConvertYUY2ToBGR24(const BYTE* pSrc, LONG width, LONG height, RowOrder order, BYTE* pDst) {
  if (HRESULT hr = CheckImages(pSrc, pDst, width, height); FAILED(hr)) return hr;
  // The kernel counts pairs, so an odd width would lose its last pixel in the division by 2. A
  // null image is reported first, as E_POINTER.
  if (width % 2 != 0) return E_INVALIDARG;
  const ptrdiff_t srcRowBytes = RowBytes(width, 2);
  const ptrdiff_t dstRowBytes = RowBytes(width, 3);
  const ConvertYUY2ToBGR24RowFn convertRow = SelectedConvertYUY2ToBGR24Row();
  for (LONG row = 0; row < height; ++row) {
    convertRow(SourceRow(pSrc, srcRowBytes, height, row, order), pDst + row * dstRowBytes,
               static_cast<size_t>(width) / 2);
  }
  return S_OK;
}
