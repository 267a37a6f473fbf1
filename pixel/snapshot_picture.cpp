// snapshot_picture.cpp: the 24-bit and 32-bit pictures of the work buffer, copied or box-averaged.
#include "pixel/snapshot_picture.h"

#include <cstdint>
#include <cstring>

#include "image_size.h"
#include "pixel/box_stretch.h"
#include "pixel/picture_repack.h"

namespace {

using namespace pixel_detail;

constexpr LONG kMaxRowPixels = 0x7FFFFFFF / 4;

HRESULT CheckPicture(const BYTE* pWork, LONG workWidth, LONG workHeight, BYTE* pDst, LONG width,
                     LONG height) {
  if (pWork == nullptr || pDst == nullptr) return E_POINTER;
  if (workWidth <= 0 || workHeight <= 0 || width <= 0 || height <= 0) return E_INVALIDARG;
  if (workWidth > kMaxRowPixels) return E_INVALIDARG;  // its row bytes must fit the scaler's LONG stride
  return S_OK;
}

bool SameSize(LONG workWidth, LONG workHeight, LONG width, LONG height) {
  return workWidth == width && workHeight == height;
}

}  // namespace

// Scaling reads the 24-bit work buffer directly: a widened copy would only add alpha 0, which the
// 24-bit picture drops and the 32-bit picture gets from the scaler itself.
HRESULT MakeBGR24Picture(const BYTE* pWork, LONG workWidth, LONG workHeight, BYTE* pDst, LONG width,
                         LONG height) {
  if (HRESULT hr = CheckPicture(pWork, workWidth, workHeight, pDst, width, height); FAILED(hr)) return hr;
  if (SameSize(workWidth, workHeight, width, height)) {
    std::memcpy(pDst, pWork, ImageBytes(width, height, 3));
    return S_OK;
  }
  return BoxStretchBGR24(pWork, workWidth, workHeight, workWidth * 3, pDst, width, height);
}

HRESULT MakeARGBPicture(const BYTE* pWork, LONG workWidth, LONG workHeight, BYTE* pDst, LONG width,
                        LONG height) {
  if (HRESULT hr = CheckPicture(pWork, workWidth, workHeight, pDst, width, height); FAILED(hr)) return hr;
  if (SameSize(workWidth, workHeight, width, height)) return WidenBGR24ToARGB(pWork, width, height, pDst);
  return BoxStretchBGR24ToARGB(pWork, workWidth, workHeight, workWidth * 3, pDst, width, height);
}

bool PictureReadsWorkRow(LONG workWidth, LONG workHeight, LONG width, LONG height, LONG row) {
  if (row < 0 || row >= workHeight) return false;
  if (height <= 0 || SameSize(workWidth, workHeight, width, height)) return true;
  // The grid rows of picture row j are (j * step + k * quarter) >> 16 for k = 0..3. Below a step of
  // 4 rows nearly every row is read anyway; from 4 on, one picture row's samples lie a row or more
  // apart and before the next picture row's, so only the picture rows starting at or just after
  // `row` can read it.
  const int64_t step = (static_cast<int64_t>(workHeight) << 16) / height, quarter = step / 4;
  if (step < (int64_t{4} << 16)) return true;
  const int64_t first = (int64_t{row} << 16) / step;
  for (int64_t j = first; j <= first + 1 && j < height; ++j) {
    for (int k = 0; k < 4; ++k)
      if (((j * step + k * quarter) >> 16) == row) return true;
  }
  return false;
}

HRESULT ConvertYUY2RowsThePictureReads(const BYTE* pSrc, LONG rows, RowOrder order, BYTE* pWork,
                                       LONG workWidth, LONG workHeight, LONG width, LONG height) {
  if (pSrc == nullptr || pWork == nullptr) return E_POINTER;
  if (rows < 0 || rows > workHeight || workWidth <= 0 || workWidth % 2 != 0) return E_INVALIDARG;
  const bool reversed = order == RowOrder::kReversed;
  const LONG first = reversed ? workHeight - rows : 0;
  const ptrdiff_t srcRowBytes = RowBytes(workWidth, 2), workRowBytes = RowBytes(workWidth, 3);
  auto reads = [&](LONG y) { return PictureReadsWorkRow(workWidth, workHeight, width, height, y); };
  // Each run of rows the picture reads is one conversion.
  for (LONG y = first; y < first + rows;) {
    if (!reads(y)) {
      ++y;
      continue;
    }
    const LONG runStart = y;
    while (y < first + rows && reads(y)) ++y;
    const LONG firstSourceRow = reversed ? workHeight - y : runStart;
    const HRESULT hr = ConvertYUY2ToBGR24(pSrc + firstSourceRow * srcRowBytes, workWidth, y - runStart, order,
                                          pWork + runStart * workRowBytes);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT DescribeBGR24Picture(BITMAP* pBitmap, LONG width, LONG height, WORD planes) {
  if (pBitmap == nullptr) return E_POINTER;
  if (width <= 0 || height <= 0 || width > 0x7FFFFFFF / 3) return E_INVALIDARG;
  pBitmap->bmType = 0;
  pBitmap->bmWidth = width;
  pBitmap->bmHeight = height;
  pBitmap->bmWidthBytes = width * 3;
  pBitmap->bmPlanes = planes;
  pBitmap->bmBitsPixel = 24;
  return S_OK;
}
