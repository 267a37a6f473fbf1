// open_source.cpp: from a source's options to a frame source.
#include "host/sources/open_source.h"

#include "host/sources/raw_file_source.h"
#include "host/sources/test_pattern.h"

#ifndef _WIN32
#include "host/sources/ffmpeg_source.h"
#endif

namespace znsshot::sources {

// Chooses the source in a fixed order: the pattern, then raw frames, then whatever is left as a
// file to decode. source.raw is read only after IsRaw() has said yes. On Windows the last case
// fails with a hint at the option that describes raw frames, and the FFmpeg source is not compiled
// in.
std::unique_ptr<FrameSource> OpenSource(const SourceOptions& source, std::string* error) {
  if (source.IsPattern()) return std::make_unique<TestPatternSource>();
  if (source.IsRaw()) {
    RawFileOptions options;
    options.path = source.name;
    options.width = source.raw->width;
    options.height = source.raw->height;
    options.rate = source.raw->rate;
    options.order = source.raw->order;
    return RawFileSource::Open(options, error);
  }
#ifdef _WIN32
  *error = source.name + ": only raw frame files are read here: give --input-size WxH";
  return nullptr;
#else
  return FfmpegSource::Open(source.name, source.view, error);
#endif
}

}  // namespace znsshot::sources
