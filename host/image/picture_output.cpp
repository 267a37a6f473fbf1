// picture_output.cpp: encoding by the format table, then to a file or the standard output.
#include "host/image/picture_output.h"

#include <vector>

namespace znsshot::image {
namespace {

bool Encode(const BITMAP& picture, const PictureFormat& format, int quality, std::vector<BYTE>* bytes,
            std::string* error) {
  return format.encode(picture, quality > 0 ? quality : format.defaultQuality, bytes, error);
}

}  // namespace

FileOutcome WritePictureFile(const BITMAP& picture, const std::string& fileName,
                             const PictureSettings& settings, std::string* error) {
  if (std::optional<std::string> bad = CheckPictureFileName(fileName)) {
    *error = *bad;
    return FileOutcome::Failed;
  }
  // A file that is to be kept is not worth the encoding; the final move checks again.
  if (settings.existing == ExistingFile::Keep && NameIsTaken(fileName)) return FileOutcome::Kept;
  std::vector<BYTE> bytes;
  std::string reason;
  FileOutcome outcome = FileOutcome::Failed;
  if (Encode(picture, *PictureFormatOf(fileName), settings.quality, &bytes, &reason)) {
    outcome = WriteFileThroughTemporary(fileName, bytes, settings.existing, &reason);
  }
  if (outcome == FileOutcome::Failed) *error = "cannot write " + fileName + ": " + reason;
  return outcome;
}

bool WritePictureToStandardOutput(const BITMAP& picture, const PictureFormat& format, int quality,
                                  std::string* error) {
  std::vector<BYTE> bytes;
  std::string reason;
  if (Encode(picture, format, quality, &bytes, &reason) && WriteStandardOutput(bytes, &reason)) return true;
  *error = "cannot write the picture to the standard output: " + reason;
  return false;
}

}  // namespace znsshot::image
