// snapshot_picture.cpp: the 24-bit and 32-bit pictures of the work buffer, copied or box-averaged.
#include "pixel/snapshot_picture.h"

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
