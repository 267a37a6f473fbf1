// png_encoder_libpng.cpp: PNG files through libpng (Linux).
#include <png.h>

#include <cstdio>
#include <new>
#include <vector>

#include "host/image/picture_encoders.h"
#include "host/messages/result_words.h"

namespace znsshot::image {
namespace {

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// libpng reports its errors through this record and a jump back into Encode; the bytes go to `bytes`.
struct WriteTarget {
  std::vector<BYTE>* bytes = nullptr;
  char message[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* target = static_cast<WriteTarget*>(png_get_error_ptr(png));
  std::snprintf(target->message, sizeof(target->message), "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  try {
    target->bytes->insert(target->bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void OnPngFlush(png_structp) {}

// Kept free of objects with destructors: libpng's error path jumps out of the middle of it.
bool Encode(PngWrite* write, WriteTarget* target, const BITMAP& picture, png_bytep* rows) {
  if (setjmp(png_jmpbuf(write->png))) return false;
  png_set_write_fn(write->png, target, OnPngWrite, OnPngFlush);
  png_set_IHDR(write->png, write->info, static_cast<png_uint_32>(picture.bmWidth),
               static_cast<png_uint_32>(picture.bmHeight), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(write->png, write->info);
  png_set_bgr(write->png);  // the picture's pixels are blue, green, red
  png_write_image(write->png, rows);
  png_write_end(write->png, nullptr);
  return true;
}

}  // namespace

bool EncodePng(const BITMAP& picture, int /*quality*/, std::vector<BYTE>* bytes, std::string* error) {
  if (!HasPicture(picture, error)) return false;
  std::vector<png_bytep> rows;
  try {
    rows.resize(static_cast<size_t>(picture.bmHeight));
  } catch (const std::bad_alloc&) {
    *error = messages::Describe(E_OUTOFMEMORY);
    return false;
  }
  // The PNG is top row first; the picture bottom row first.
  auto* bits = static_cast<png_bytep>(picture.bmBits);
  const size_t rowBytes = static_cast<size_t>(picture.bmWidth) * 3;
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = bits + (rows.size() - 1 - y) * rowBytes;

  bytes->clear();
  WriteTarget target;
  target.bytes = bytes;
  PngWrite write;
  write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, OnPngError, OnPngWarning);
  if (write.png != nullptr) write.info = png_create_info_struct(write.png);
  if (write.info == nullptr) {
    *error = messages::Describe(E_OUTOFMEMORY);
    return false;
  }
  if (!Encode(&write, &target, picture, rows.data())) {
    *error = std::string("PNG encoding failed: ") + target.message;
    return false;
  }
  return true;
}

}  // namespace znsshot::image
