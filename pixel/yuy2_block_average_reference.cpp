// yuy2_block_average_reference.cpp: box averages of YUY2 rows at a column step of 2 or 4, pixel by
// pixel through the portable conversion.
#include "pixel/yuy2_to_argb.h"
#include "row_kernels.h"

namespace pixel_detail {

void AverageYUY2BlocksRow_Reference(const YUY2BlockRows& rows, int n, BYTE* pDst, size_t pixels) {
  // n 2 counts each column twice: the weights' sum of 4 times 2 columns times 2 is 16 samples.
  const int shift = n == 4 ? 4 : 3;
  for (size_t i = 0; i < pixels; ++i, pDst += 3) {
    int sums[3] = {};
    for (int r = 0; r < rows.count; ++r) {
      BYTE argb[4 * 4];
      ConvertYUY2ToARGB_Reference(rows.row[r] + i * 2 * n, n, 1, n * 2, argb, n, 1, n * 4);
      for (int x = 0; x < n; ++x)
        for (int c = 0; c < 3; ++c) sums[c] += rows.weight[r] * argb[x * 4 + c];
    }
    for (int c = 0; c < 3; ++c) pDst[c] = static_cast<BYTE>(sums[c] >> shift);
  }
}

}  // namespace pixel_detail
