// yuy2_to_bgr24_sse2.cpp: YUY2 rows straight to B, G, R bytes on 128-bit SSE2 registers.
#include "row_kernels.h"
#include "yuy2_sse2.h"

namespace pixel_detail {

void ConvertYUY2ToBGR24Row_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs) {
  const Sse2Constants k;
  const Bgr24PackMasks m;
  ForEachEightPixels<3>(pSrc, pDst, pairs,
                        [&](const BYTE* s, BYTE* d) { StoreEightBGR24(m, ConvertEightPixels(k, s), d); });
}

}  // namespace pixel_detail
