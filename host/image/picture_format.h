// picture_format.h: the picture file formats, one row each: names, extensions and encoder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace znsshot::image {

using PictureEncoder = bool (*)(const BITMAP& picture, int quality, std::vector<BYTE>* bytes,
                                std::string* error);

struct PictureFormat {
  const char* name;                     // "jpg": what --format takes and messages show
  std::vector<const char*> extensions;  // ".jpg", ".jpeg": the first one is the format's own
  int defaultQuality;                   // 0: lossless, no quality to choose
  PictureEncoder encode;                // the target's encoder
  bool Lossy() const { return defaultQuality > 0; }
};

// Every format, in the order messages list them.
const std::vector<PictureFormat>& PictureFormats();

// The format a file name's extension names, in any letter case; null for none.
const PictureFormat* PictureFormatOf(std::string_view fileName);

// The format a name ("png", "jpg", "jpeg", ... as --format takes it) names, in any letter case;
// null for none.
const PictureFormat* PictureFormatNamed(std::string_view name);

// The one-line reason a --quality (1 to 100; 0: none given) does not apply to format, or nullopt.
std::optional<std::string> CheckQuality(const PictureFormat& format, int quality);

// ".bmp, .png, .jpg or .webp" (extensions) or "bmp, png, jpg or webp" (names).
std::string PictureFormatList(bool extensions);

// The one-line reason fileName cannot take a picture, or nullopt: for checking a name before the
// work that makes the picture.
std::optional<std::string> CheckPictureFileName(std::string_view fileName);

}  // namespace znsshot::image
