// yuy2_block_average_reference.cpp: box averages of YUY2 rows at a column step of 2, 4 or 8, pixel
// by pixel through the portable conversion.
#include "pixel/yuy2_to_argb.h"
#include "row_kernels.h"

namespace pixel_detail {

void AverageYUY2BlocksRow_Reference(const YUY2BlockRows& rows, int n, BYTE* pDst, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, pDst += 3) {
    int sums[3] = {};
    for (int r = 0; r < rows.count; ++r) {
      BYTE argb[8 * 4];
      ConvertYUY2ToARGB_Reference(rows.row[r] + i * 2 * n, n, 1, n * 2, argb, n, 1, n * 4);
      // The grid's four columns of the block: 0, n/4, n/2, 3n/4.
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) sums[c] += rows.weight[r] * argb[k * n / 4 * 4 + c];
    }
    for (int c = 0; c < 3; ++c) pDst[c] = static_cast<BYTE>(sums[c] >> 4);
  }
}

}  // namespace pixel_detail
