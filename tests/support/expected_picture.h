// expected_picture.h: pictures computed independently of the filter from a YUY2 source frame: the
// reference conversion, the row order and the 4 x 4 box average (box_average_model.h).
#pragma once

#include <vector>

#include "platform/win32.h"

namespace znsshot::test {

enum class Rows { kBottomFirst, kTopFirst };

// The frame (width x height YUY2) as bytesPerPixel-byte pixels (3: B, G, R; 4: B, G, R, 0) of
// outWidth x outHeight, rows in the given order.
std::vector<BYTE> ExpectedPicture(const std::vector<BYTE>& frame, LONG width, LONG height, LONG outWidth,
                                  LONG outHeight, int bytesPerPixel = 3, Rows rows = Rows::kBottomFirst);

}  // namespace znsshot::test
