// picture_reader.h: decodes PNG, JPEG and WebP pictures back into 24-bit pixels, bottom row first,
// through the libraries that read them, for comparisons.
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

// The format is told by the bytes' signature. Linux decodes through libpng, libjpeg-turbo and
// libwebp; Windows through the imaging component. False with the reason in error.
bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error);
bool ReadEncodedPictureFile(const std::string& path, DecodedPicture* picture, std::string* error);

}  // namespace znsshot::testing
