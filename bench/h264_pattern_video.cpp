// h264_pattern_video.cpp: the pattern through libx264 (or mpeg4) into a container, by the pattern video
// writer.
#include "h264_pattern_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "host/sources/pattern_video_writer.h"

namespace znsshot::bench {

bool WritePatternVideo(const std::string& path, const PatternVideo& video, std::string* encoderName,
                       std::string* error) {
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
  if (encoder == nullptr) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (encoder == nullptr) {
    *error = "neither libx264 nor mpeg4 can encode";
    return false;
  }
  *encoderName = encoder->name;
  sources::PatternVideoSettings settings;
  settings.encoder = encoder;
  settings.container = video.container;
  settings.pixelFormat = AV_PIX_FMT_YUV420P;
  settings.width = video.width;
  settings.height = video.height;
  settings.frames = video.seconds * video.fps;
  settings.rate = AVRational{video.fps, 1};
  settings.keyFrameInterval = video.keyFrameInterval;
  settings.scalerFlags = SWS_POINT;  // the frames are measured, not compared, so need not be bit-exact
  settings.tuneEncoder = [encoder](AVCodecContext& codec) {
    codec.thread_count = 0;
    codec.bit_rate = 8'000'000;
    // Only the making of the input is hurried; decoding the file is what is measured.
    if (std::string(encoder->name) == "libx264") av_opt_set(codec.priv_data, "preset", "veryfast", 0);
  };
  return sources::WritePatternVideoFile(path, settings, error);
}

}  // namespace znsshot::bench
