// yuy2_to_argb_reference.cpp: the portable YUY2-to-ARGB conversion, one pixel pair at a time.
#include "pixel/yuy2_to_argb.h"
#include "yuy2_rows.h"

namespace {

using namespace pixel_detail;

BYTE ClampToByte(int value) {
  return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
}

void StoreARGB(int y, int u, int v, BYTE* pDst) {
  const int luma = kLumaFactor * (y - 16) + kRounding;
  pDst[0] = ClampToByte((luma + kBlueFromU * u) >> kFractionBits);
  pDst[1] = ClampToByte((luma + kGreenFromU * u + kGreenFromV * v) >> kFractionBits);
  pDst[2] = ClampToByte((luma + kRedFromV * v) >> kFractionBits);
  pDst[3] = 255;
}

void YUY2ToARGBRow_Reference(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  for (size_t pair = 0; pair < pairs; ++pair, pSrc += 4, pDst += 8) {
    const int u = pSrc[1] - 128;
    const int v = pSrc[3] - 128;
    StoreARGB(pSrc[0], u, v, pDst);
    StoreARGB(pSrc[2], u, v, pDst + 4);
  }
}

}  // namespace

void ConvertYUY2ToARGB_Reference(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride,
                                 BYTE* pDst, DWORD dstWidth, DWORD dstHeight, LONG dstStride) {
  ForEachYUY2Row(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight, dstStride,
                 YUY2ToARGBRow_Reference);
}
