// yuy2_sample_average_reference.cpp: a picture row of the box grid straight from YUY2 rows, sample by
// sample, in the fixed-point arithmetic of the reference conversion.
#include "row_kernels.h"
#include "yuy2_rows.h"

namespace {

using namespace pixel_detail;

int ClampToByte(int value) {
  return value < 0 ? 0 : value > 255 ? 255 : value;
}

}  // namespace

namespace pixel_detail {

void AverageYUY2SamplesRow_Reference(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width,
                                     int dstBytes) {
  const uint32_t quarter = step / 4;
  for (ptrdiff_t i = 0; i < width; ++i, pDst += dstBytes) {
    int blue = 0, green = 0, red = 0;
    for (const BYTE* row : rows.row) {
      if (row == nullptr) continue;  // a black row
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t column = (static_cast<uint32_t>(i) * step + k * quarter) >> 16;
        const BYTE* pair = row + (column >> 1) * 4;
        const int luma = kLumaFactor * (pair[(column & 1) * 2] - 16) + kRounding;
        const int u = pair[1] - 128, v = pair[3] - 128;
        blue += ClampToByte((luma + kBlueFromU * u) >> kFractionBits);
        green += ClampToByte((luma + kGreenFromU * u + kGreenFromV * v) >> kFractionBits);
        red += ClampToByte((luma + kRedFromV * v) >> kFractionBits);
      }
    }
    pDst[0] = static_cast<BYTE>(blue >> 4);
    pDst[1] = static_cast<BYTE>(green >> 4);
    pDst[2] = static_cast<BYTE>(red >> 4);
    if (dstBytes == 4) pDst[3] = 0;
  }
}

}  // namespace pixel_detail
