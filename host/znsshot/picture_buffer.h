// picture_buffer.h: a 24-bit picture record with pixel memory of its own, for the filter to fill.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32.h"

namespace znsshot::host {

struct PictureBuffer {
  PictureBuffer(LONG width, LONG height)
      : pixels(static_cast<size_t>(width) * 3 * static_cast<size_t>(height)), record{} {
    record.bmBits = pixels.data();
  }
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  std::vector<BYTE> pixels;
  BITMAP record;  // filled by the filter; bmBits points at pixels
};

}  // namespace znsshot::host
