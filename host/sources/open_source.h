// open_source.h: the source a command line names: the pattern, raw frames, or a decoded file.
#pragma once

#include <memory>
#include <string>

#include "host/sources/frame_source.h"
#include "host/sources/source_options.h"

namespace znsshot::sources {

// The pattern; a file with a raw layout holds raw frames; any other file is decoded with FFmpeg on
// Linux and refused on Windows. Null with a one-line reason in error.
std::unique_ptr<FrameSource> OpenSource(const SourceOptions& source, std::string* error);

}  // namespace znsshot::sources
