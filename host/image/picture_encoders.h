// picture_encoders.h: a 24-bit picture encoded into the bytes of one picture file format.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace znsshot::image {

// Each takes a picture (24-bit blue, green, red, bottom row first, rows of bmWidth * 3 bytes: the
// filter's picture record) and replaces `bytes` with the whole file. quality, 1 to 100, applies to
// the lossy formats. False with a one-line reason in error. Linux encodes through libpng,
// libjpeg-turbo and libwebp; Windows through the imaging component.
bool EncodeBmp(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error);
bool EncodePng(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error);
bool EncodeJpeg(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error);
bool EncodeWebp(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error);

// The check every encoder starts with: "there is no picture" for a record without size or pixels.
bool HasPicture(const BITMAP& picture, std::string* error);

}  // namespace znsshot::image
