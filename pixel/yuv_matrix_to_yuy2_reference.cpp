// yuv_matrix_to_yuy2_reference.cpp: planar YUV rows into YUY2 order with another matrix, pair by pair.
#include "row_kernels.h"

namespace pixel_detail {
namespace {

BYTE Clip(int value) {
  return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// A 14-bit fixed-point sum of u and v, rounded (the shift of a negative sum rounds towards minus infinity).
int Weighted(int a, int u, int b, int v) {
  return (a * u + b * v + (1 << 13)) >> 14;
}

}  // namespace

void ChangePlanarMatrixToYUY2Row_Reference(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pDst,
                                           size_t pairs, const YuvMatrixChange& change) {
  for (size_t i = 0; i < pairs; ++i, pY += 2, pDst += 4) {
    const int u = pU[i] - 128, v = pV[i] - 128;
    const int lumaChange = Weighted(change.yu, u, change.yv, v);
    pDst[0] = Clip(pY[0] + lumaChange);
    pDst[1] = Clip(128 + Weighted(change.uu, u, change.uv, v));
    pDst[2] = Clip(pY[1] + lumaChange);
    pDst[3] = Clip(128 + Weighted(change.vu, u, change.vv, v));
  }
}

}  // namespace pixel_detail
