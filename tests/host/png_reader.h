// png_reader.h: decodes a PNG file back into 24-bit pixels, bottom row first, for comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace znsshot::testing {

struct DecodedPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bgr;  // blue, green, red; bottom row first; rows of width * 3 bytes
};

// With the system's own decoder: libpng on Linux, the imaging component on Windows. False with
// the reason in error.
bool ReadPngFile(const std::string& path, DecodedPicture* picture, std::string* error);

}  // namespace znsshot::testing
