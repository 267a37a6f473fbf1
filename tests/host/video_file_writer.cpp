// video_file_writer.cpp: the tests' video formats through the pattern video writer.
#include "host/video_file_writer.h"

#include "host/sources/pattern_video_writer.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
}

namespace znsshot::testing {

// Turns a test's VideoFormat into settings for the pattern video writer and pairs uneven frame
// timings with the start times expected of them. Plain values are copied across, while codec tags
// and rotation go through two callbacks. An unknown encoder name returns false with the reason in
// error, before anything is written.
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
  // Both callbacks hold format by reference, which works because settings doesn't outlive this
  // call.
  settings.tuneEncoder = [&](AVCodecContext& codec) {
    codec.max_b_frames = format.bFrames;
    codec.colorspace = format.matrix;
    codec.color_range = format.range;
    codec.color_trc = format.transfer;
    codec.sample_aspect_ratio = format.sampleAspect;
    codec.field_order = format.fieldOrder;
  };
  settings.tuneStream = [&](AVStream& stream) {
    // An unrotated video gets no display matrix at all, rather than one for zero degrees.
    if (format.rotation == 0) return;
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    if (matrix != nullptr) av_display_rotation_set(matrix, format.rotation);
  };
  return sources::WritePatternVideoFile(path, settings, error);
}

std::vector<UnevenVideo> UnevenVideos(int width, int height, int frames) {
  VideoFormat alternating{"ffv1", "matroska", AV_PIX_FMT_YUV422P, width, height, frames, {25, 1}, 1};
  // Frames 0 to 4 get stamps 0, 1, 4, 5, 8, so they start at 0, 40, 160, 200 and 320 ms.
  alternating.stampOf = [](int i) { return int64_t{i} / 2 * 4 + i % 2; };  // in 40 ms steps
  const VideoFormat ntsc{"ffv1", "matroska", AV_PIX_FMT_YUV422P, width, height, frames, {30000, 1001}, 1};
  // The same times in 100 ns units: frame 3 starts at 1,600,000 + 400,000 = 2,000,000, which is
  // 200 ms.
  return {{"alternating", alternating, [](int64_t i) { return i / 2 * 1'600'000 + i % 2 * 400'000; }},
          {"ntsc", ntsc, [](int64_t i) {
             // Rounds to whole milliseconds first, then scales: frame 1 at 33.37 ms gives 330,000
             // and frame 2 at 66.73 ms gives 670,000.
             return av_rescale_q(i, {1001, 30000}, {1, 1000}) * 10'000;
           }}};
}

}  // namespace znsshot::testing
