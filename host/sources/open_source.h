// open_source.h: the source a command line names: the pattern, raw frames, or a decoded file.
#pragma once

#include <memory>
#include <string>

#include "host/cli/arguments.h"
#include "host/sources/frame_source.h"

namespace znsshot::sources {

// "pattern" is the test pattern; a file with an input size holds raw frames; any other file is
// decoded with FFmpeg on Linux and refused on Windows. Null with a one-line reason in error.
std::unique_ptr<FrameSource> OpenSource(const cli::SourceArguments& arguments, std::string* error);

}  // namespace znsshot::sources
