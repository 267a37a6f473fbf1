// png_writer.h: a 24-bit picture as a PNG file: libpng on Linux, the imaging component on Windows.
#pragma once

#include <string>

#include "platform/win32.h"

namespace znsshot::image {

// Writes picture (24-bit, bottom row first) as an 8-bit RGB PNG, top row first, at path, which
// the caller removes on failure. False with a one-line reason in error.
bool WritePngFile(const BITMAP& picture, const std::string& path, std::string* error);

}  // namespace znsshot::image
