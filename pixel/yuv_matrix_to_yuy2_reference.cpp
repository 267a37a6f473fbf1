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

void ChangePlanarMatrixToYUY2Row_Reference(const PlanarRows& rows, size_t pairs,
                                           const YuvMatrixChange& change) {
  for (size_t i = 0; i < pairs; ++i) {
    const int u = rows.pU[i] - 128, v = rows.pV[i] - 128;
    const int lumaChange = Weighted(change.yu, u, change.yv, v);
    const BYTE blue = Clip(128 + Weighted(change.uu, u, change.uv, v));
    const BYTE red = Clip(128 + Weighted(change.vu, u, change.vv, v));
    for (int r = 0; r < 2; ++r) {
      // A picture's odd last row has no second row: no offset is taken from its null pointer.
      if (r == 1 && rows.pY2 == nullptr) break;
      const BYTE* y = (r == 0 ? rows.pY : rows.pY2) + 2 * i;
      BYTE* out = (r == 0 ? rows.pDst : rows.pDst2) + 4 * i;
      out[0] = Clip(y[0] + lumaChange);
      out[1] = blue;
      out[2] = Clip(y[1] + lumaChange);
      out[3] = red;
    }
  }
}

}  // namespace pixel_detail
