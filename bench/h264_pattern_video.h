// h264_pattern_video.h: the benchmark's input: the test pattern encoded as a long H.264 file.
#pragma once

#include <string>

namespace znsshot::bench {

struct PatternVideo {
  int width = 1920;
  int height = 1080;
  int seconds = 60;
  int fps = 30;
  int keyFrameInterval = 250;  // x264's default group of pictures
  const char* container = "mp4";
};

// Frame i of the file is pattern frame i. libx264 when libavcodec has it (the encoder's name goes to
// encoder), else mpeg4. False with a one-line reason in error.
bool WritePatternVideo(const std::string& path, const PatternVideo& video, std::string* encoder,
                       std::string* error);

}  // namespace znsshot::bench
