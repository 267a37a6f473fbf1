// picture_output.h: a 24-bit picture written as a picture file, or to the standard output.
#pragma once

#include <string>

#include "host/image/file_replace.h"
#include "host/image/picture_format.h"
#include "platform/win32.h"

namespace znsshot::image {

struct PictureSettings {
  int quality = 0;  // 1 to 100 for a lossy format; 0: the format's default
  ExistingFile existing = ExistingFile::Replace;
};

// Writes picture (24-bit, bottom row first, rows of bmWidth * 3 bytes: the filter's picture
// record) as fileName's format. The picture goes to a temporary file beside fileName that then
// takes its name, so a failure leaves neither a partial file nor a damaged old one; with
// ExistingFile::Keep an existing file stays as it is (Kept). Failed with "cannot write NAME: why"
// in error.
FileOutcome WritePictureFile(const BITMAP& picture, const std::string& fileName,
                             const PictureSettings& settings, std::string* error);

// Encodes the picture whole, then writes it to the standard output; nothing is written when the
// encoding fails. False with a one-line reason in error.
bool WritePictureToStandardOutput(const BITMAP& picture, const PictureFormat& format, int quality,
                                  std::string* error);

}  // namespace znsshot::image
