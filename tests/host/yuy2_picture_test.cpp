// yuy2_picture_test.cpp: the display chain's planes packed as libswscale packs them, into exactly the frame.
#include "host/sources/yuy2_picture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "host/ffmpeg_tool.h"
#include "host/guarded_buffer.h"
#include "host/sources/ffmpeg_handles.h"
#include "host/temp_folder.h"

namespace znsshot::sources {
namespace {

using Frame = std::unique_ptr<AVFrame, FrameFreer>;

// A picture of FFmpeg's own padded planes, filled with noise (the padding too).
Frame NoisePicture(AVPixelFormat format, int width, int height, unsigned seed) {
  Frame picture(av_frame_alloc());
  picture->format = format;
  picture->width = width;
  picture->height = height;
  if (av_frame_get_buffer(picture.get(), 0) < 0) return nullptr;
  std::mt19937 noise(seed);
  for (int plane = 0; plane < AV_NUM_DATA_POINTERS && picture->buf[plane]; ++plane) {
    for (size_t i = 0; i < picture->buf[plane]->size; ++i)
      picture->buf[plane]->data[i] = static_cast<uint8_t>(noise());
  }
  return picture;
}

// libswscale's unscaled repack, as the display chain made it before: the reference.
std::vector<uint8_t> SwscalePacked(const AVFrame& picture) {
  const int width = picture.width, height = picture.height;
  Frame packed(av_frame_alloc());
  packed->format = AV_PIX_FMT_YUYV422;
  packed->width = width;
  packed->height = height;
  EXPECT_GE(av_frame_get_buffer(packed.get(), 0), 0);
  std::unique_ptr<SwsContext, ScalerFreer> scaler(sws_getContext(
      width, height, static_cast<AVPixelFormat>(picture.format), width, height, AV_PIX_FMT_YUYV422,
      SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr));
  EXPECT_TRUE(scaler);
  sws_scale(scaler.get(), picture.data, picture.linesize, 0, height, packed->data, packed->linesize);
  std::vector<uint8_t> rows(static_cast<size_t>(width) * 2 * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&rows[y * width * 2], packed->data[0] + y * packed->linesize[0], width * 2);
  return rows;
}

TEST(Yuy2PictureTest, PacksPlanesAsLibswscaleDoesAndWritesNoByteBeyondTheFrame) {
  // Odd heights give a 4:2:0 picture a last chroma row of its own; widths off the kernel's step of
  // 16 pixels take its portable tail.
  for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUYV422}) {
    for (auto [width, height] : {std::pair{2, 1}, {16, 2}, {18, 3}, {34, 5}, {320, 7}, {1922, 9}}) {
      SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
      const Frame picture = NoisePicture(format, width, height, width * 31 + height);
      ASSERT_TRUE(picture);
      const std::vector<uint8_t> expected = SwscalePacked(*picture);
      testing::GuardedBuffer frame(expected.size());
      ASSERT_NE(frame.data(), nullptr);
      ASSERT_TRUE(WriteYuy2Picture(*picture, width, height, frame.data()));
      EXPECT_EQ(std::memcmp(frame.data(), expected.data(), expected.size()), 0);
    }
  }
}

// The planes of `picture` one after the other, rows without padding, as a raw video file has them.
std::vector<uint8_t> RawPlanes(const AVFrame& picture) {
  std::vector<uint8_t> bytes;
  const int chromaRows = picture.format == AV_PIX_FMT_YUV420P ? (picture.height + 1) / 2 : picture.height;
  for (int plane = 0; plane < 3; ++plane) {
    const int rows = plane == 0 ? picture.height : chromaRows,
              width = plane == 0 ? picture.width : picture.width / 2;
    for (int y = 0; y < rows; ++y) {
      const uint8_t* row = picture.data[plane] + y * picture.linesize[plane];
      bytes.insert(bytes.end(), row, row + width);
    }
  }
  return bytes;
}

// The matrix changed as the pictures are written gives the bytes of the filters that changed it before:
// libavfilter's colorspace filter in its fast mode, then libswscale's repack.
TEST(Yuy2PictureTest, ChangesTheMatrixToBt601AsTheColorspaceFilterDoes) {
  testing::TempFolder folder;
  const int width = 66, height = 10;
  const struct {
    AVColorSpace matrix;
    const char* name;
  } matrices[] = {{AVCOL_SPC_BT709, "bt709"},
                  {AVCOL_SPC_BT2020_NCL, "bt2020ncl"},
                  {AVCOL_SPC_SMPTE240M, "smpte240m"},
                  {AVCOL_SPC_FCC, "fcc"}};
  for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P}) {
    const Frame picture = NoisePicture(format, width, height, 7);
    ASSERT_TRUE(picture);
    const std::string input = folder.file("noise.yuv"), output = folder.file("changed.yuy2");
    const std::vector<uint8_t> planes = RawPlanes(*picture);
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(planes.data()), planes.size());
    for (const auto& m : matrices) {
      SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + m.name);
      std::string error;
      // One filter thread: the colorspace filter's slices give other bytes at some thread counts
      // (three, on this picture's 4:2:0 rows).
      ASSERT_TRUE(testing::RunFfmpeg(
          {"-filter_threads", "1", "-f", "rawvideo", "-pix_fmt", av_get_pix_fmt_name(format), "-s",
           std::to_string(width) + "x" + std::to_string(height), "-i", input, "-vf",
           std::string("colorspace=fast=1:ispace=") + m.name +
               ":irange=tv:iprimaries=bt709:itrc=bt709:space=smpte170m:range=tv:primaries=bt709:trc=bt709,"
               "scale=flags=neighbor+accurate_rnd+bitexact,format=yuyv422",
           "-f", "rawvideo", output},
          folder.path(), &error))
          << error;
      std::ifstream in(output, std::ios::binary);
      const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
      const std::optional<YuvMatrixChange> change = LimitedRangeChangeToBt601(m.matrix);
      ASSERT_TRUE(change);
      testing::GuardedBuffer frame(static_cast<size_t>(width) * 2 * height);
      ASSERT_TRUE(WriteYuy2Picture(*picture, width, height, frame.data(), &*change));
      ASSERT_EQ(expected.size(), frame.size());
      EXPECT_EQ(std::memcmp(frame.data(), expected.data(), expected.size()), 0);
    }
  }
  EXPECT_FALSE(LimitedRangeChangeToBt601(AVCOL_SPC_SMPTE170M)) << "nothing to change";
}

TEST(Yuy2PictureTest, RefusesAnotherSizeOrFormat) {
  std::vector<uint8_t> frame(64 * 2 * 4);
  const Frame planar = NoisePicture(AV_PIX_FMT_YUV420P, 64, 4, 1);
  const Frame rgb = NoisePicture(AV_PIX_FMT_RGB24, 64, 4, 2);
  EXPECT_FALSE(WriteYuy2Picture(*planar, 62, 4, frame.data()));
  EXPECT_FALSE(WriteYuy2Picture(*planar, 64, 3, frame.data()));
  EXPECT_FALSE(WriteYuy2Picture(*rgb, 64, 4, frame.data()));
}

}  // namespace
}  // namespace znsshot::sources
