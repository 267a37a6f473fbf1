// yuy2_to_argb_sse2.cpp: the YUY2-to-ARGB conversion on 128-bit SSE2 registers.
#include "pixel/yuy2_to_argb.h"
#include "yuy2_sse2.h"

namespace {

using namespace pixel_detail;

void YUY2ToARGBRow_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const Sse2Constants k;
  ForEachEightPixels<4>(pSrc, pDst, pairs,
                        [&](const BYTE* s, BYTE* d) { StoreEightARGB(ConvertEightPixels(k, s), d); });
}

}  // namespace

void ConvertYUY2ToARGB_SSE2(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                            DWORD dstWidth, DWORD dstHeight, LONG dstStride) {
  ForEachYUY2Row(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight, dstStride,
                 YUY2ToARGBRow_SSE2);
}
