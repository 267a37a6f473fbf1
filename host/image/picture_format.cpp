// picture_format.cpp: the table of picture formats and the look-ups by extension and name.
#include "host/image/picture_format.h"

#include <algorithm>
#include <cctype>

#include "host/image/picture_encoders.h"

namespace znsshot::image {
namespace {

// Answers questions about picture formats from one table: which format an extension or a bare name
// means, whether a quality applies, and how messages list the choices. The look-ups meet in
// PictureFormatOf, which cuts off the extension with ExtensionOf and compares it here without
// regard to case. A row added to the table reaches the look-ups and the messages by itself.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view ExtensionOf(std::string_view fileName) {
  size_t dot = fileName.rfind('.');
  size_t separator = fileName.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "a.b/shot" has no extension, while
  // "a/shot.PNG" gives ".PNG", dot included.
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return {};
  return fileName.substr(dot);
}

}  // namespace

const std::vector<PictureFormat>& PictureFormats() {
  // Built on the first call and constant from then on, so the pointers the look-ups return into it
  // stay valid while the program runs.
  static const std::vector<PictureFormat> formats = {
      {"bmp", {".bmp"}, 0, EncodeBmp},
      {"png", {".png"}, 0, EncodePng},
      {"jpg", {".jpg", ".jpeg"}, 90, EncodeJpeg},
      {"webp", {".webp"}, 80, EncodeWebp},
  };
  return formats;
}

const PictureFormat* PictureFormatOf(std::string_view fileName) {
  const std::string_view extension = ExtensionOf(fileName);
  for (const PictureFormat& format : PictureFormats()) {
    for (const char* own : format.extensions) {
      if (SameLetters(extension, own)) return &format;
    }
  }
  return nullptr;
}

const PictureFormat* PictureFormatNamed(std::string_view name) {
  if (name.empty() || name[0] == '.') return nullptr;
  // The added dot lets a name use the extension look-up, so "jpeg" finds the same row as "jpg".
  // The temporary string may go afterwards, as the result points into the table.
  return PictureFormatOf("." + std::string(name));
}

std::optional<std::string> CheckQuality(const PictureFormat& format, int quality) {
  if (quality == 0 || format.Lossy()) return std::nullopt;
  // Collected from the table, giving ".jpg and .webp" with the present rows.
  std::string lossy;
  for (const PictureFormat& other : PictureFormats()) {
    if (other.Lossy()) lossy += std::string(lossy.empty() ? "" : " and ") + other.extensions[0];
  }
  return "--quality is for " + lossy + " pictures: " + format.extensions[0] + " keeps every pixel as it is";
}

std::string PictureFormatList(bool extensions) {
  const std::vector<PictureFormat>& formats = PictureFormats();
  std::string list;
  for (size_t i = 0; i < formats.size(); ++i) {
    // The separator goes before each item but the first, with " or " before the last.
    if (i > 0) list += i + 1 == formats.size() ? " or " : ", ";
    list += extensions ? formats[i].extensions[0] : formats[i].name;
  }
  return list;
}

std::optional<std::string> CheckPictureFileName(std::string_view fileName) {
  if (PictureFormatOf(fileName) != nullptr) return std::nullopt;
  std::string_view extension = ExtensionOf(fileName);
  return "cannot write " + std::string(fileName) + ": " +
         (extension.empty() ? std::string("no picture format in its name")
                            : "unknown picture format '" + std::string(extension) + "'") +
         " (use " + PictureFormatList(true) + ")";
}

}  // namespace znsshot::image
