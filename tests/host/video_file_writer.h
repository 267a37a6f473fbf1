// video_file_writer.h: writes the test pattern as a small video file with libavformat (Linux).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace znsshot::testing {

struct VideoFormat {
  const char* codec;      // an encoder's name: "ffv1", "rawvideo", "mpeg4"
  const char* container;  // a muxer's name: "matroska", "avi"
  AVPixelFormat pixelFormat;
  int width;
  int height;
  int frames;
  AVRational rate;  // frames per second
  int keyFrameInterval;
  int bFrames = 0;  // frames stored after the later frame they are predicted from
  std::function<int64_t(int)> stampOf = nullptr;  // frame i's stamp in intervals of 1 / rate; i if null
  // The file's tags; the pixels are the pattern's whatever they say.
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  AVRational sampleAspect{0, 1};
  int rotation = 0;  // degrees clockwise a viewer turns the picture
  AVFieldOrder fieldOrder = AV_FIELD_UNKNOWN;
};

// Frame i of the file is pattern frame i, converted from YUY2 to the encoder's pixel format.
bool WritePatternVideo(const std::string& path, const VideoFormat& format, std::string* error);

// A lossless Matroska video whose frames are not all of its nominal length, with the start of
// each frame in 100 ns units as the file stores it.
struct UnevenVideo {
  const char* name;
  VideoFormat format;
  std::function<int64_t(int64_t)> startOf;
};

// Frames 40 ms and 120 ms long in turn; and 30000/1001 frames per second, whose stamps the
// container rounds to the millisecond.
std::vector<UnevenVideo> UnevenVideos(int width, int height, int frames);

}  // namespace znsshot::testing
