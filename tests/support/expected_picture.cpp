// expected_picture.cpp: the independent picture computation of the tests of the filter and the host.
#include "support/expected_picture.h"

#include "pixel/yuy2_to_argb.h"
#include "support/box_average_model.h"

namespace znsshot::test {

std::vector<BYTE> ExpectedPicture(const std::vector<BYTE>& frame, LONG width, LONG height, LONG outWidth,
                                  LONG outHeight, int bytesPerPixel, Rows rows) {
  std::vector<BYTE> argb(static_cast<size_t>(width) * 4 * height);
  ConvertYUY2ToARGB_Reference(frame.data(), width, height, width * 2, argb.data(), width, height, width * 4);
  auto pixel = [&](int64_t x, int64_t y) {  // y counts rows in picture order
    const int64_t row = rows == Rows::kBottomFirst ? height - 1 - y : y;
    return &argb[(static_cast<size_t>(row) * width + x) * 4];
  };
  const BoxAxis columns(width, outWidth);
  const BoxAxis rowsOfFrame(height, outHeight);
  std::vector<BYTE> out;
  for (LONG j = 0; j < outHeight; ++j) {
    for (LONG i = 0; i < outWidth; ++i) {
      for (int c = 0; c < 3; ++c) out.push_back(BoxAverage(columns, rowsOfFrame, i, j, c, pixel));
      if (bytesPerPixel == 4) out.push_back(0);
    }
  }
  return out;
}

}  // namespace znsshot::test
