// png_reader_libpng.cpp: PNG decoding through libpng's simplified reader.
#include <png.h>

#include <cstring>

#include "host/png_reader.h"

namespace znsshot::testing {

// Reads a PNG in libpng's two calls, the first opening the file and filling in its size, the
// second decoding into a buffer of that size; a failure of either returns libpng's own message.
bool ReadPngFile(const std::string& path, DecodedPicture* picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_BGR;
  picture->width = static_cast<int32_t>(image.width);
  picture->height = static_cast<int32_t>(image.height);
  // With no background given below, transparent pixels blend onto these zeros, that is onto black.
  picture->bgr.assign(PNG_IMAGE_SIZE(image), 0);
  // A negative stride stores the rows bottom first.
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, picture->bgr.data(), stride, nullptr)) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace znsshot::testing
