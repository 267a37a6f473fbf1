// open_source.cpp: from the command line's source words to a frame source.
#include "host/sources/open_source.h"

#include "host/sources/raw_file_source.h"
#include "host/sources/test_pattern.h"

#ifndef _WIN32
#include "host/sources/ffmpeg_source.h"
#endif

namespace znsshot::sources {

std::unique_ptr<FrameSource> OpenSource(const cli::SourceArguments& arguments, std::string* error) {
  if (arguments.isPattern()) return std::make_unique<TestPatternSource>();
  if (arguments.isRaw()) {
    RawFileOptions options;
    options.path = arguments.name;
    options.width = arguments.inputSize->width;
    options.height = arguments.inputSize->height;
    options.rate = {arguments.fps.numerator, arguments.fps.denominator};
    options.order = arguments.uyvy ? PackedOrder::Uyvy : PackedOrder::Yuy2;
    return RawFileSource::Open(options, error);
  }
#ifdef _WIN32
  *error = arguments.name + ": only raw frame files are read here: give --input-size WxH";
  return nullptr;
#else
  return FfmpegSource::Open(arguments.name, arguments.view, error);
#endif
}

}  // namespace znsshot::sources
