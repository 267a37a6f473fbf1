// picture_reader_linux.cpp: PNG through libpng's simplified reader, JPEG through libjpeg-turbo and
// WebP through libwebp.
#include <png.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "host/picture_reader.h"

namespace znsshot::testing {
namespace {

// The size test comes first, so input shorter than at + length is simply no match and nothing past
// its end is read: "WEBP" at 8 needs at least 12 bytes.
bool StartsWith(const std::vector<uint8_t>& bytes, size_t at, const char* text) {
  const size_t length = std::strlen(text);
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

// Rows top first into picture->bgr, bottom first.
void StoreFlipped(const uint8_t* topFirst, DecodedPicture* picture) {
  // Width and height must be set in the picture before the call. Rows are packed, without padding.
  const size_t row = static_cast<size_t>(picture->width) * 3;
  picture->bgr.resize(row * picture->height);
  for (int32_t y = 0; y < picture->height; ++y) {
    // With a height of 3, row 0 from the top lands in stored row 2, row 1 stays and row 2 lands in
    // row 0.
    std::memcpy(&picture->bgr[row * (picture->height - 1 - y)], topFirst + row * y, row);
  }
}

bool DecodePng(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error) {
  png_image image;
  // libpng's simplified reader requires a cleared structure with its version set before the first
  // call.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *error = image.message;
    return false;
  }
  // The format is chosen between the two calls: the first fills in the file's size, the second
  // converts to what is asked for here.
  image.format = PNG_FORMAT_BGR;
  picture->width = static_cast<int32_t>(image.width);
  picture->height = static_cast<int32_t>(image.height);
  // The zeros matter beyond sizing: with no background given to the second call, libpng blends
  // transparent pixels onto what the buffer holds, here black.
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

struct JpegErrors {
  // Must stay the first member: OnJpegError gets a pointer to it and casts that to the whole
  // structure.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
};

// libjpeg expects error_exit not to return, and its default ends the process. The message is
// formatted before the jump, while info is still intact.
void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Free of objects with destructors between setjmp and the jumps.
bool DecodeJpegRows(jpeg_decompress_struct* info, JpegErrors* errors, const std::vector<uint8_t>& bytes,
                    std::vector<uint8_t>* topFirst, DecodedPicture* picture) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(info, TRUE);
  // Reading the header sets a default here and starting the decompression acts on it, so the
  // choice has to fall between the two.
  info->out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(info);
  picture->width = static_cast<int32_t>(info->output_width);
  picture->height = static_cast<int32_t>(info->output_height);
  const size_t row = static_cast<size_t>(info->output_width) * 3;
  topFirst->resize(row * info->output_height);
  // jpeg_read_scanlines advances output_scanline, which also picks the target row.
  while (info->output_scanline < info->output_height) {
    JSAMPROW target = topFirst->data() + row * info->output_scanline;
    jpeg_read_scanlines(info, &target, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  // Owned here and not in DecodeJpegRows, so a jump out of the library cannot skip its destructor.
  std::vector<uint8_t> topFirst;
  const bool decoded = DecodeJpegRows(&info, &errors, bytes, &topFirst, picture);
  // Reached after success and after a jump alike; the message survives in errors.
  jpeg_destroy_decompress(&info);
  if (!decoded) {
    *error = errors.message;
    return false;
  }
  StoreFlipped(topFirst.data(), picture);
  return true;
}

bool DecodeWebp(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error) {
  int width = 0, height = 0;
  uint8_t* topFirst = WebPDecodeBGR(bytes.data(), bytes.size(), &width, &height);
  if (topFirst == nullptr) {
    *error = "not a WebP picture libwebp decodes";
    return false;
  }
  picture->width = width;
  picture->height = height;
  StoreFlipped(topFirst, picture);
  // The buffer is libwebp's allocation, released with its own function once the rows are copied.
  WebPFree(topFirst);
  return true;
}

}  // namespace

bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error) {
  if (StartsWith(bytes, 0, "\x89PNG")) return DecodePng(bytes, picture, error);
  if (StartsWith(bytes, 0, "\xFF\xD8\xFF")) return DecodeJpeg(bytes, picture, error);
  // RIFF is a container other formats share, so the form type after the 4-byte size decides.
  if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WEBP")) return DecodeWebp(bytes, picture, error);
  *error = "neither a PNG, a JPEG nor a WebP picture";
  return false;
}

}  // namespace znsshot::testing
