// video_file_writer.cpp: the tests' video formats through the pattern video writer.
#include "host/video_file_writer.h"

#include "host/sources/pattern_video_writer.h"

namespace znsshot::testing {

bool WritePatternVideo(const std::string& path, const VideoFormat& format, std::string* error) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(format.codec);
  if (encoder == nullptr) {
    *error = std::string("no encoder ") + format.codec;
    return false;
  }
  sources::PatternVideoSettings settings;
  settings.encoder = encoder;
  settings.container = format.container;
  settings.pixelFormat = format.pixelFormat;
  settings.width = format.width;
  settings.height = format.height;
  settings.frames = format.frames;
  settings.rate = format.rate;
  settings.keyFrameInterval = format.keyFrameInterval;
  settings.stampOf = format.stampOf;
  settings.tuneEncoder = [&](AVCodecContext& codec) { codec.max_b_frames = format.bFrames; };
  return sources::WritePatternVideoFile(path, settings, error);
}

}  // namespace znsshot::testing
