// webp_encoder_libwebp.cpp: WebP files through libwebp (Linux).
#include <webp/encode.h>

#include <new>

#include "host/image/picture_encoders.h"
#include "host/messages/result_words.h"

namespace znsshot::image {
namespace {

struct Picture {
  WebPPicture picture{};
  WebPMemoryWriter writer{};
  ~Picture() {
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
  }
};

const char* EncodingError(WebPEncodingError code) {
  switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "a WebP picture is at most 16383 pixels on a side";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "the picture is too large for a WebP file";
    default:
      return "WebP encoding failed";
  }
}

}  // namespace

bool EncodeWebp(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error) {
  if (!HasPicture(picture, error)) return false;
  if (picture.bmWidth > WEBP_MAX_DIMENSION || picture.bmHeight > WEBP_MAX_DIMENSION) {
    *error = EncodingError(VP8_ENC_ERROR_BAD_DIMENSION);
    return false;
  }
  WebPConfig config;
  Picture webp;
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality)) ||
      !WebPPictureInit(&webp.picture)) {
    *error = "the WebP library does not match its headers";
    return false;
  }
  // libwebp's own pixel buffer, which it sizes and pads, filled top row first from the picture, which
  // is bottom row first; libwebp never reads the caller's memory.
  webp.picture.use_argb = 1;
  webp.picture.width = picture.bmWidth;
  webp.picture.height = picture.bmHeight;
  if (!WebPPictureAlloc(&webp.picture)) {
    *error = messages::Describe(E_OUTOFMEMORY);
    return false;
  }
  const auto* bits = static_cast<const BYTE*>(picture.bmBits);
  const size_t rowBytes = static_cast<size_t>(picture.bmWidth) * 3;
  for (int y = 0; y < picture.bmHeight; ++y) {
    const BYTE* in = bits + static_cast<size_t>(picture.bmHeight - 1 - y) * rowBytes;
    uint32_t* out = webp.picture.argb + static_cast<size_t>(y) * webp.picture.argb_stride;
    for (int x = 0; x < picture.bmWidth; ++x, in += 3) {
      out[x] = 0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
    }
  }
  WebPMemoryWriterInit(&webp.writer);
  webp.picture.writer = WebPMemoryWrite;
  webp.picture.custom_ptr = &webp.writer;
  if (!WebPEncode(&config, &webp.picture)) {
    *error = EncodingError(webp.picture.error_code);
    return false;
  }
  try {
    bytes->assign(webp.writer.mem, webp.writer.mem + webp.writer.size);
  } catch (const std::bad_alloc&) {
    *error = messages::Describe(E_OUTOFMEMORY);
    return false;
  }
  return true;
}

}  // namespace znsshot::image
