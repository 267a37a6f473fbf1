// yuy2_picture.cpp: the picture of a YUY2 frame: argument checks, the same-size conversion and the
// choice of route for a scaled picture.
#include "pixel/yuy2_picture.h"

#include <cstring>
#include <memory>
#include <new>

#include "image_size.h"
#include "row_kernels.h"
#include "yuy2_picture_routes.h"

namespace {

using namespace pixel_detail;

constexpr LONG kMaxRowPixels = 0x7FFFFFFF / 4;

HRESULT CheckFrame(const YUY2Frame& frame, const BYTE* pDst, LONG width, LONG height) {
  if (frame.pPixels == nullptr || pDst == nullptr) return E_POINTER;
  if (frame.width <= 0 || frame.height <= 0 || width <= 0 || height <= 0) return E_INVALIDARG;
  if (frame.width % 2 != 0 || frame.width > kMaxRowPixels) return E_INVALIDARG;
  if (frame.rows < 0 || frame.rows > frame.height) return E_INVALIDARG;
  return S_OK;
}

// The work buffer itself as the picture: each row converted straight into place, the rows the
// frame lacks black; a 32-bit picture widens each row from `row24` (alpha 0).
void ConvertAtFrameSize(const YUY2Frame& frame, BYTE* pDst, int dstBytes, BYTE* row24) {
  const ConvertYUY2ToBGR24RowFn convertRow = SelectedConvertYUY2ToBGR24Row();
  const ptrdiff_t srcRowBytes = RowBytes(frame.width, 2), dstRowBytes = RowBytes(frame.width, dstBytes);
  const size_t pairs = static_cast<size_t>(frame.width) / 2;
  for (LONG y = 0; y < frame.height; ++y) {
    const LONG source = frame.order == RowOrder::kReversed ? frame.height - 1 - y : y;
    BYTE* out = pDst + y * dstRowBytes;
    if (source >= frame.rows) {
      std::memset(out, 0, static_cast<size_t>(dstRowBytes));
    } else if (dstBytes == 3) {
      convertRow(frame.pPixels + source * srcRowBytes, out, pairs);
    } else {
      convertRow(frame.pPixels + source * srcRowBytes, row24, pairs);
      WidenBGR24ToARGBRow_SSE2(row24, out, frame.width);
    }
  }
}

// The route of a scaled picture.
HRESULT MakeScaledPicture(const YUY2PictureJob& job) {
  if (const int n = WholeBlockSide(job)) return MakePictureFromBlocks(job, n);
  if (ColumnSamplesPay(job)) return MakePictureFromColumnSamples(job);
  return MakePictureInBands(job);
}

HRESULT MakePicture(const YUY2Frame& frame, BYTE* pDst, LONG width, LONG height, int dstBytes) {
  if (HRESULT hr = CheckFrame(frame, pDst, width, height); FAILED(hr)) return hr;
  if (width == frame.width && height == frame.height) {
    std::unique_ptr<BYTE[]> row24;
    if (dstBytes == 4) {
      row24.reset(new (std::nothrow) BYTE[static_cast<size_t>(RowBytes(frame.width, 3))]);
      if (!row24) return E_OUTOFMEMORY;
    }
    ConvertAtFrameSize(frame, pDst, dstBytes, row24.get());
    return S_OK;
  }
  return MakeScaledPicture({frame, pDst, width, height, dstBytes});
}

}  // namespace

HRESULT MakeBGR24PictureOfYUY2(const YUY2Frame& frame, BYTE* pDst, LONG width, LONG height) {
  return MakePicture(frame, pDst, width, height, 3);
}

HRESULT MakeARGBPictureOfYUY2(const YUY2Frame& frame, BYTE* pDst, LONG width, LONG height) {
  return MakePicture(frame, pDst, width, height, 4);
}
