// picture_file.h: a 24-bit picture written to a file in the format its extension names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace znsshot::image {

enum class PictureFormat { Bmp, Png };

// ".bmp" or ".png", in any letter case; nullopt for anything else.
std::optional<PictureFormat> PictureFormatOf(std::string_view fileName);

// The one-line reason fileName cannot take a picture, or nullopt: for checking a name before the
// work that makes the picture.
std::optional<std::string> CheckPictureFileName(std::string_view fileName);

// Writes picture (24-bit, bottom row first, rows of bmWidth * 3 bytes: the filter's picture
// record) as fileName's format. The picture goes to a temporary file beside fileName that then
// replaces it, so a failure leaves neither a partial file nor a damaged old one. False with a
// one-line reason in error.
bool WritePictureFile(const BITMAP& picture, const std::string& fileName, std::string* error);

}  // namespace znsshot::image
