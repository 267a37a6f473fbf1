// pattern_video_writer.h: writes the test pattern as a video file with libavformat (Linux).
#pragma once

#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace znsshot::sources {

struct PatternVideoSettings {
  const AVCodec* encoder = nullptr;
  const char* container = "matroska";  // a muxer's name
  AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
  int width = 0;
  int height = 0;
  int frames = 0;
  AVRational rate{0, 1};  // frames per second
  int keyFrameInterval = 0;
  int scalerFlags = SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT;
  // Frame i's time stamp in frame intervals (1 / rate): i when not given. Later frames, later stamps.
  std::function<int64_t(int)> stampOf;
  // The encoder's own options, set on its context before it opens.
  std::function<void(AVCodecContext&)> tuneEncoder;
  // The stream's own facts (side data such as a display matrix), set before the header is written.
  std::function<void(AVStream&)> tuneStream;
};

// Frame i of the file is pattern frame i, converted from YUY2 to the encoder's pixel format. False
// with a one-line reason in error.
bool WritePatternVideoFile(const std::string& path, const PatternVideoSettings& settings, std::string* error);

}  // namespace znsshot::sources
