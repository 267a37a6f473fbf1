// picture_file.cpp: choosing the writer by extension; bitmap files through the module's writer.
#include "host/image/picture_file.h"

#include <algorithm>
#include <cctype>

#include "host/image/file_replace.h"
#include "host/image/file_result.h"
#include "host/image/png_writer.h"
#include "module/bitmap_file.h"

namespace znsshot::image {
namespace {

// Picks a bitmap or PNG writer from the file name's extension and runs it on a temporary file that
// then replaces the target. The name is checked first, so a bad one fails before anything is
// written. Errors end up as one line starting with "cannot write".
std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string_view ExtensionOf(std::string_view fileName) {
  size_t dot = fileName.rfind('.');
  size_t separator = fileName.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: "out.d/frame" has its dot at 3 and its
  // separator at 5, so it has no extension.
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return {};
  return fileName.substr(dot);
}

bool WriteBmp(const BITMAP& picture, const std::string& path, std::string* error) {
  HRESULT hr = WriteBitmapFile(picture, path.c_str());
  if (SUCCEEDED(hr)) return true;
  *error = DescribeFileResult(hr);
  return false;
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(std::string_view fileName) {
  const std::string extension = Lowercase(ExtensionOf(fileName));
  if (extension == ".bmp") return PictureFormat::Bmp;
  if (extension == ".png") return PictureFormat::Png;
  return std::nullopt;
}

std::optional<std::string> CheckPictureFileName(std::string_view fileName) {
  if (PictureFormatOf(fileName)) return std::nullopt;
  std::string_view extension = ExtensionOf(fileName);
  return "cannot write " + std::string(fileName) + ": " +
         (extension.empty() ? std::string("no picture format in its name")
                            : "unknown picture format '" + std::string(extension) + "'") +
         " (use .bmp or .png)";
}

bool WritePictureFile(const BITMAP& picture, const std::string& fileName, std::string* error) {
  if (std::optional<std::string> bad = CheckPictureFileName(fileName)) {
    *error = *bad;
    return false;
  }
  // The check above succeeded, so the optional holds a value.
  const PictureFormat format = *PictureFormatOf(fileName);
  std::string reason;
  bool written = WriteThroughTemporary(
      fileName,
      [&](const std::string& path, std::string* why) {
        // The format comes from fileName, because the temporary path ends in ".part".
        return format == PictureFormat::Bmp ? WriteBmp(picture, path, why) : WritePngFile(picture, path, why);
      },
      &reason);
  // A failed move already reports a full "cannot write" line, while the writers may give only the
  // cause; testing the prefix avoids saying it twice.
  if (!written)
    *error = reason.rfind("cannot write", 0) == 0 ? reason : "cannot write " + fileName + ": " + reason;
  return written;
}

}  // namespace znsshot::image
