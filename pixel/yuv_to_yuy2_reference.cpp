// yuv_to_yuy2_reference.cpp: UYVY, NV12 and planar YUV rows moved into YUY2 order, byte by byte.
#include "row_kernels.h"

namespace pixel_detail {

// Source and destination must be different buffers, since pDst[0] is written before pSrc[0] is
// read.
void RepackUYVYToYUY2Row_Reference(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, pSrc += 4, pDst += 4) {
    pDst[0] = pSrc[1];
    pDst[1] = pSrc[0];
    pDst[2] = pSrc[3];
    pDst[3] = pSrc[2];
  }
}

// One U, V pair serves two luma bytes, so both sources advance two bytes a pair.
void InterleaveNV12ToYUY2Row_Reference(const BYTE* pY, const BYTE* pUV, BYTE* pDst, size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, pY += 2, pUV += 2, pDst += 4) {
    pDst[0] = pY[0];
    pDst[1] = pUV[0];
    pDst[2] = pY[1];
    pDst[3] = pUV[1];
  }
}

// The chroma planes hold one byte a pair and are indexed by i: pair 3 takes Y6, U3, Y7, V3.
void InterleavePlanarToYUY2Row_Reference(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pDst,
                                         size_t pairs) {
  for (size_t i = 0; i < pairs; ++i, pY += 2, pDst += 4) {
    pDst[0] = pY[0];
    pDst[1] = pU[i];
    pDst[2] = pY[1];
    pDst[3] = pV[i];
  }
}

}  // namespace pixel_detail
