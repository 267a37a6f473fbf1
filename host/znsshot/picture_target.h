// picture_target.h: where a command's pictures go: files its output pattern names, or the standard
// output, with the format, quality and no-clobber choice of its command line.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "host/cli/arguments.h"
#include "host/image/picture_output.h"

namespace znsshot::host {

// The one-line reason the pictures cannot go where the command line sends them, checked before any
// work: a file name (firstFile, the first name the pattern makes) without a known format, a
// --format that names none, a standard output that is a terminal, a --quality for a lossless
// format.
std::optional<std::string> CheckPictureTarget(const cli::Arguments& arguments, const std::string& firstFile);

// Writes picture to fileName, or to the standard output for -o -, in the command line's format and
// quality; with -n an existing file is kept (Kept). Failed with the reason in error.
image::FileOutcome WritePicture(const cli::Arguments& arguments, const BITMAP& picture,
                                const std::string& fileName, std::string* error);

// Where the lines for a person go: the standard output, or the standard error while the standard
// output carries JSON (--json).
std::FILE* HumanLines(const cli::Arguments& arguments);

// The JSON line (with its line end) of a picture written to file: the time asked for, the frame's
// start and stop as the filter saw it (null when frameStart == frameStop: not known), the picture's
// size and the mode ("pool", "keep", "next" or "series"). Times in seconds.
std::string PictureJsonLine(const std::string& file, int64_t time, int64_t frameStart, int64_t frameStop,
                            const cli::PictureSize& size, const char* mode);

}  // namespace znsshot::host
