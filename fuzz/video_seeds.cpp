// video_seeds.cpp: writes the video source fuzzer's seeds, tiny pattern videos of several
// containers and codecs with odd sizes and odd time stamps, into the folder it is given.
#include <cstdio>
#include <string>

#include "host/sources/pattern_video_writer.h"

namespace {

// One row of the seed table; main copies its fields into the writer's settings, and bFrames
// reaches the codec through the tuneEncoder hook.
struct Seed {
  const char* file;
  const char* encoder;
  const char* container;
  AVPixelFormat pixels;
  int width, height, frames, keyFrameInterval, bFrames;
  int64_t (*stampOf)(int);  // null: one frame interval apart
};

// Pairs of adjacent stamps with a wider gap between pairs: frames 0 to 4 get 0, 1, 4, 5, 8, so
// steps alternate between 1 and 3 but still rise.
int64_t Uneven(int i) {
  return i / 2 * 4 + i % 2;
}
// Evenly spaced, but the first stamp is 250 instead of zero; three frames get 250, 251, 252.
int64_t Late(int i) {
  return 250 + i;
}

// Values follow the field order of Seed, so bframes.avi is 24 x 16 with 6 frames, a key frame
// interval of 3 and at most 2 B-frames.
const Seed kSeeds[] = {
    {"ffv1.mkv", "ffv1", "matroska", AV_PIX_FMT_YUV420P, 18, 8, 4, 1, 0, nullptr},
    {"late-odd.mkv", "ffv1", "matroska", AV_PIX_FMT_YUV444P, 19, 5, 3, 1, 0, Late},
    {"bframes.avi", "mpeg4", "avi", AV_PIX_FMT_YUV420P, 24, 16, 6, 3, 2, nullptr},
    {"gop.ts", "mpeg2video", "mpegts", AV_PIX_FMT_YUV420P, 34, 16, 4, 2, 0, nullptr},
    {"mjpeg.mov", "mjpeg", "mov", AV_PIX_FMT_YUVJ420P, 8, 8, 3, 1, 0, nullptr},
    {"uneven-raw.nut", "rawvideo", "nut", AV_PIX_FMT_YUYV422, 6, 2, 5, 1, 0, Uneven},
    {"headerless.m4v", "mpeg4", "m4v", AV_PIX_FMT_YUV420P, 16, 16, 4, 2, 0, nullptr},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: video_seeds FOLDER\n");
    return 2;
  }
  for (const Seed& seed : kSeeds) {
    znsshot::sources::PatternVideoSettings settings;
    settings.encoder = avcodec_find_encoder_by_name(seed.encoder);
    settings.container = seed.container;
    settings.pixelFormat = seed.pixels;
    settings.width = seed.width;
    settings.height = seed.height;
    settings.frames = seed.frames;
    settings.rate = {25, 1};
    settings.keyFrameInterval = seed.keyFrameInterval;
    // A null entry must not be assigned, as it would replace the stamp function the settings start
    // with.
    if (seed.stampOf != nullptr) settings.stampOf = seed.stampOf;
    // Copied to a local so that the lambda holds the number itself, not a reference to the table
    // row.
    const int bFrames = seed.bFrames;
    settings.tuneEncoder = [bFrames](AVCodecContext& codec) { codec.max_b_frames = bFrames; };
    std::string error;
    const std::string path = std::string(argv[1]) + "/" + seed.file;
    // The first failure ends the run with 1, leaving later seeds unwritten; wrong usage gives 2.
    if (!znsshot::sources::WritePatternVideoFile(path, settings, &error)) {
      std::fprintf(stderr, "video_seeds: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
