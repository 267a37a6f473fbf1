// jpeg_encoder_libjpeg.cpp: JPEG files through libjpeg-turbo (Linux).
#include <cstdio>
#include <cstdlib>
#include <new>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "host/image/picture_encoders.h"
#include "host/messages/result_words.h"

namespace znsshot::image {
namespace {

// libjpeg reports its errors through this record and a jump back into Encode.
struct ErrorTarget {
  jpeg_error_mgr manager{};
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
};

void OnJpegError(j_common_ptr info) {
  auto* target = reinterpret_cast<ErrorTarget*>(info->err);
  info->err->format_message(info, target->message);
  std::longjmp(target->jump, 1);
}

struct Compression {
  jpeg_compress_struct info{};
  unsigned char* output = nullptr;  // libjpeg's own buffer, grown by it
  unsigned long outputSize = 0;
  ~Compression() {
    jpeg_destroy_compress(&info);
    std::free(output);
  }
};

// Kept free of objects with destructors: libjpeg's error path jumps out of the middle of it.
bool Encode(Compression* compression, ErrorTarget* errors, const BITMAP& picture, int quality) {
  jpeg_compress_struct& info = compression->info;
  info.err = jpeg_std_error(&errors->manager);
  errors->manager.error_exit = OnJpegError;
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &compression->output, &compression->outputSize);
  info.image_width = static_cast<JDIMENSION>(picture.bmWidth);
  info.image_height = static_cast<JDIMENSION>(picture.bmHeight);
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;  // the picture's byte order, converted by libjpeg-turbo
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // The file is top row first; the picture bottom row first. libjpeg reads image_width * 3 bytes of
  // each row it is handed and writes nothing into them.
  auto* bits = static_cast<JSAMPLE*>(picture.bmBits);
  const size_t rowBytes = static_cast<size_t>(picture.bmWidth) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = bits + (info.image_height - 1 - info.next_scanline) * rowBytes;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

bool EncodeJpeg(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error) {
  if (!HasPicture(picture, error)) return false;
  if (picture.bmWidth > JPEG_MAX_DIMENSION || picture.bmHeight > JPEG_MAX_DIMENSION) {
    *error = "a JPEG picture is at most " + std::to_string(JPEG_MAX_DIMENSION) + " pixels on a side";
    return false;
  }
  Compression compression;
  ErrorTarget errors;
  if (!Encode(&compression, &errors, picture, quality)) {
    *error = std::string("JPEG encoding failed: ") + errors.message;
    return false;
  }
  try {
    bytes->assign(compression.output, compression.output + compression.outputSize);
  } catch (const std::bad_alloc&) {
    *error = messages::Describe(E_OUTOFMEMORY);
    return false;
  }
  return true;
}

}  // namespace znsshot::image
