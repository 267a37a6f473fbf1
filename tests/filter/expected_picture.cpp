// expected_picture.cpp: the independent picture computation of the filter's tests.
#include "expected_picture.h"

#include <algorithm>
#include <cstdint>

#include "pixel/yuy2_to_argb.h"

namespace znsshot::test {

// Converts the whole frame to ARGB at its own size, then scales it by averaging 16 samples for
// each output channel, taken on a 4 x 4 grid inside the source area that the output pixel covers.
// Positions are 16.16 fixed point.
std::vector<BYTE> ExpectedPicture(const std::vector<BYTE>& frame, LONG width, LONG height, LONG outWidth,
                                  LONG outHeight, int bytesPerPixel, Rows rows) {
  std::vector<BYTE> argb(static_cast<size_t>(width) * 4 * height);
  ConvertYUY2ToARGB_Reference(frame.data(), width, height, width * 2, argb.data(), width, height, width * 4);
  auto pixel = [&](LONG x, LONG y) {  // y counts rows in picture order
    // For kBottomFirst the output starts from the frame's last row: with a height of 32, y = 0
    // reads row 31.
    const LONG row = rows == Rows::kBottomFirst ? height - 1 - y : y;
    return &argb[(static_cast<size_t>(row) * width + x) * 4];
  };
  const int64_t stepX = (int64_t{width} << 16) / outWidth;
  const int64_t stepY = (int64_t{height} << 16) / outHeight;
  std::vector<BYTE> out;
  for (LONG j = 0; j < outHeight; ++j) {
    for (LONG i = 0; i < outWidth; ++i) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        // Going from 64 to 32 columns, stepX is 131072 (2.0), so kx adds 0, 0.5, 1 and 1.5 and
        // output column 0 samples source columns 0, 0, 1, 1.
        for (int ky = 0; ky < 4; ++ky)
          for (int kx = 0; kx < 4; ++kx)
            sum += pixel(static_cast<LONG>((i * stepX + kx * (stepX / 4)) >> 16),
                         static_cast<LONG>((j * stepY + ky * (stepY / 4)) >> 16))[c];
        out.push_back(static_cast<BYTE>(std::min(sum >> 4, 255)));
      }
      if (bytesPerPixel == 4) out.push_back(0);
    }
  }
  return out;
}

}  // namespace znsshot::test
