// picture_target.cpp: the checks of a command's picture destination, and the one write step.
#include "host/znsshot/picture_target.h"

#include "host/cli/json_line.h"
#include "host/znsshot/terminal.h"

namespace znsshot::host {

// Checks where a command's picture is to go, then writes it to a file or to the standard output.
// CheckPictureTarget returns a message for a bad target and an empty optional for a good one. It
// has to run before WritePicture, which dereferences the format it looks up by name without
// testing it.
std::optional<std::string> CheckPictureTarget(const cli::Arguments& arguments, const std::string& firstFile) {
  const image::PictureFormat* format = nullptr;
  if (arguments.ToStandardOutput()) {
    format = image::PictureFormatNamed(arguments.format);
    if (format == nullptr) {
      return "bad format '" + arguments.format + "' for --format (" + image::PictureFormatList(false) + ")";
    }
    if (StandardOutputIsTerminal()) {
      return "the standard output is a terminal, which shows no picture: send it to a file or a pipe "
             "(-o - > shot." +
             std::string(format->name) + ") or give -o a file name";
    }
  } else {
    // Comes before the format lookup, whose pointer is dereferenced below without a test of its
    // own.
    if (std::optional<std::string> bad = image::CheckPictureFileName(firstFile)) return bad;
    format = image::PictureFormatOf(firstFile);
  }
  return image::CheckQuality(*format, arguments.quality);
}

image::FileOutcome WritePicture(const cli::Arguments& arguments, const BITMAP& picture,
                                const std::string& fileName, std::string* error) {
  if (arguments.ToStandardOutput()) {
    const image::PictureFormat& format = *image::PictureFormatNamed(arguments.format);
    return image::WritePictureToStandardOutput(picture, format, arguments.quality, error)
               ? image::FileOutcome::Written
               : image::FileOutcome::Failed;
  }
  // Keeping or replacing matters for named files only; the standard output branch has already
  // returned.
  const image::PictureSettings settings{
      arguments.quality, arguments.noClobber ? image::ExistingFile::Keep : image::ExistingFile::Replace};
  return image::WritePictureFile(picture, fileName, settings, error);
}

std::FILE* HumanLines(const cli::Arguments& arguments) {
  // With JSON asked for, lines meant for people move to stderr so that they do not mix with the
  // objects.
  return arguments.json ? stderr : stdout;
}

std::string PictureJsonLine(const std::string& file, int64_t time, int64_t frameStart, int64_t frameStop,
                            const cli::PictureSize& size, const char* mode) {
  cli::JsonLine line;
  line.Text("path", file).Seconds("time", time);
  // Equal start and stop mean there is no frame span to give; both keys stay in the object as
  // nulls.
  if (frameStart == frameStop) {
    line.Null("frame_start").Null("frame_end");
  } else {
    line.Seconds("frame_start", frameStart).Seconds("frame_end", frameStop);
  }
  line.Number("width", size.width).Number("height", size.height).Text("mode", mode);
  return line.Line() + "\n";
}

}  // namespace znsshot::host
