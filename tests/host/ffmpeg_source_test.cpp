// ffmpeg_source_test.cpp: small videos of the test pattern, written here, decoded back exactly.
#include "host/sources/ffmpeg_source.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "host/ffmpeg_tool.h"
#include "host/guarded_buffer.h"
#include "host/sources/frame_timing.h"
#include "host/sources/test_pattern.h"
#include "host/temp_folder.h"
#include "host/video_file_writer.h"

namespace znsshot::sources {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// At 30 frames per second this is 0.8 seconds, so the stream should end at 8'000'000 units, the
// start of the frame that would be number 24.
constexpr int kFrames = 24;
const FrameTiming kTiming({30, 1});

struct LosslessCase {
  const char* name;
  testing::VideoFormat format;
  int64_t timeStep;  // the container's clock: times are exact to half of it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LosslessCase. Without it parameters are printed as raw bytes.
void PrintTo(const LosslessCase& c, std::ostream* out) {
  *out << c.name;
}

class FfmpegLosslessTest : public ::testing::TestWithParam<LosslessCase> {
 protected:
  void SetUp() override {
    m_path = m_folder.file(std::string("clip.") + GetParam().format.container);
    std::string error;
    ASSERT_TRUE(testing::WritePatternVideo(m_path, GetParam().format, &error)) << error;
    m_source = FfmpegSource::Open(m_path, &error);
    ASSERT_TRUE(m_source) << error;
    m_buffer.resize(m_source->FrameBytes());
  }

  // Reads one frame and checks it is pattern frame `index` at its time.
  void ExpectFrame(int64_t index) {
    SourceFrame frame;
    std::string error;
    ASSERT_EQ(m_source->ReadNextFrame(m_buffer.data(), m_buffer.size(), &frame, &error), ReadResult::Frame)
        << error;
    EXPECT_EQ(frame.index, index);
    EXPECT_NEAR(frame.start, kTiming.StartOf(index), GetParam().timeStep / 2);
    EXPECT_NEAR(frame.stop, kTiming.StartOf(index + 1), GetParam().timeStep);
    EXPECT_TRUE(frame.keyFrame);
    Bytes expected(m_buffer.size());
    DrawPatternFrame(index, kWidth, kHeight, expected.data());
    EXPECT_TRUE(m_buffer == expected) << "frame " << index << " differs";
  }

  void ExpectEnd() {
    SourceFrame frame;
    std::string error;
    EXPECT_EQ(m_source->ReadNextFrame(m_buffer.data(), m_buffer.size(), &frame, &error), ReadResult::End)
        << error;
  }

  testing::TempFolder m_folder;
  std::string m_path;
  std::unique_ptr<FfmpegSource> m_source;
  Bytes m_buffer;
};

TEST_P(FfmpegLosslessTest, DecodesEveryFrameExactlyWithItsTimes) {
  EXPECT_EQ(m_source->Width(), kWidth);
  EXPECT_EQ(m_source->Height(), kHeight);
  EXPECT_EQ(m_source->FrameDuration(), 333'333);
  EXPECT_NEAR(m_source->Duration(), kTiming.StartOf(kFrames), GetParam().timeStep);
  EXPECT_NE(m_source->Description().find(GetParam().format.codec), std::string::npos)
      << m_source->Description();
  for (int64_t i = 0; i < kFrames; ++i) ExpectFrame(i);
  ExpectEnd();
}

TEST_P(FfmpegLosslessTest, SeeksToTheFrameThatHoldsTheTime) {
  std::string error;
  for (SeekTarget target : {SeekTarget::FrameContaining, SeekTarget::KeyFrameBefore}) {
    // Forward, backward, the last frame and the first, always mid-frame: every frame is a key frame.
    for (int64_t index : {17, 3, 23, 0, 9}) {
      SCOPED_TRACE("frame " + std::to_string(index));
      const int64_t time = kTiming.StartOf(index) + kTiming.FrameDuration() / 2;
      ASSERT_TRUE(m_source->Seek(time, target, &error)) << error;
      ExpectFrame(index);
      if (index + 1 < kFrames) ExpectFrame(index + 1);  // and decoding goes on from there
    }
  }
  ASSERT_TRUE(m_source->Seek(m_source->Duration(), SeekTarget::FrameContaining, &error)) << error;
  ExpectEnd();
  EXPECT_FALSE(m_source->Seek(m_source->Duration() + 1, SeekTarget::FrameContaining, &error));
  EXPECT_NE(error.find("is outside the stream"), std::string::npos) << error;
  EXPECT_FALSE(m_source->Seek(-1, SeekTarget::KeyFrameBefore, &error));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FfmpegLosslessTest,
    ::testing::Values(
        LosslessCase{
            "mkv", {"ffv1", "matroska", AV_PIX_FMT_YUV422P, kWidth, kHeight, kFrames, {30, 1}, 1}, 10'000},
        LosslessCase{
            "avi", {"rawvideo", "avi", AV_PIX_FMT_YUYV422, kWidth, kHeight, kFrames, {30, 1}, 1}, 1},
        // Tagged as what the filter takes: the chain passes it through unchanged.
        LosslessCase{"tagged_mkv",
                     {"ffv1", "matroska", AV_PIX_FMT_YUV422P, kWidth, kHeight, kFrames, {30, 1}, 1, 0, nullptr,
                      AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG},
                     10'000}),
    [](const auto& info) { return std::string(info.param.name); });

// With groups of 10 pictures, with and without frames stored out of their order (B-frames).
class FfmpegKeyFrameTest : public ::testing::TestWithParam<int> {};

// Key frame positions are learned by reading the whole file first, and the seeks are then judged
// against them. The seeks start from the end of the stream, so the source must be able to go back
// after having reported End.
TEST_P(FfmpegKeyFrameTest, SeeksToTheKeyFrameBeforeATimeOrDecodesOnToIt) {
  testing::TempFolder folder;
  const std::string path = folder.file("gop.mkv");
  std::string error;
  testing::VideoFormat format{"mpeg4", "matroska", AV_PIX_FMT_YUV420P, kWidth, kHeight, 30,
                              {30, 1}, 10,         GetParam()};
  ASSERT_TRUE(testing::WritePatternVideo(path, format, &error)) << error;
  std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, &error);
  ASSERT_TRUE(source) << error;
  Bytes buffer(source->FrameBytes());
  SourceFrame frame;
  // Where the encoder put its key frames (B-frames move them), from one pass over the file.
  int64_t keyBefore15 = -1;
  std::vector<int64_t> order;
  // The loop also stops on a read error; the count of 30 afterwards tells that apart from a
  // regular end.
  while (source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error) == ReadResult::Frame) {
    order.push_back(frame.index);
    // Frames arrive in rising order, so the last assignment is the nearest key frame at or before
    // 15.
    if (frame.keyFrame && frame.index <= 15) keyBefore15 = frame.index;
  }
  ASSERT_EQ(order.size(), 30u);
  for (size_t i = 0; i < order.size(); ++i)
    ASSERT_EQ(order[i], static_cast<int64_t>(i)) << "presentation order";
  // With a key frame at 0 only, a source that just rewinds to the start would pass. The next check
  // keeps frame 15 itself from being a key frame, so the two targets must give different first
  // frames.
  ASSERT_GT(keyBefore15, 0) << "the file needs a key frame after the first";
  ASSERT_LT(keyBefore15, 15);

  const int64_t time = kTiming.StartOf(15) + kTiming.FrameDuration() / 2;
  const struct {
    SeekTarget target;
    int64_t first;
    bool firstIsKey;
  } cases[] = {
      {SeekTarget::KeyFrameBefore, keyBefore15, true},
      {SeekTarget::FrameContaining, 15, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(source->Seek(time, c.target, &error)) << error;
    // Reads four frames in a row, so frames stored out of order must still come out in
    // presentation order after the seek, with none lost or repeated.
    for (int64_t index = c.first; index < c.first + 4; ++index) {
      ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame)
          << error;
      EXPECT_EQ(frame.index, index);
      // Rounds to the nearest millisecond. Frame 16 starts at 5'333'333: adding 5'000 and dividing
      // gives 533, so 5'330'000 is expected.
      EXPECT_EQ(frame.start, (kTiming.StartOf(index) + 5'000) / 10'000 * 10'000);  // the container counts ms
      // Which later frames are key frames is up to the encoder, so only the first one after the
      // seek is checked.
      if (index == c.first) {
        EXPECT_EQ(frame.keyFrame, c.firstIsKey) << "frame " << frame.index;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BFrames, FfmpegKeyFrameTest, ::testing::Values(0, 2));

// An MPEG transport stream finds a time by searching the stamps in the file, which may land after it:
// every seek must still give the frame that holds the time.
TEST(FfmpegSource, SeeksInAnMpegTransportStreamGiveTheFrameHoldingTheTime) {
  testing::TempFolder folder;
  const std::string path = folder.file("gop.ts");
  std::string error;
  ASSERT_TRUE(testing::WritePatternVideo(
      path, {"mpeg2video", "mpegts", AV_PIX_FMT_YUV420P, kWidth, kHeight, 90, {30, 1}, 10, 2}, &error))
      << error;
  std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, &error);
  ASSERT_TRUE(source) << error;
  Bytes buffer(source->FrameBytes());
  SourceFrame frame;
  for (int64_t index : {0, 45, 3, 88, 0, 61}) {
    SCOPED_TRACE("frame " + std::to_string(index));
    const int64_t time = kTiming.StartOf(index) + kTiming.FrameDuration() / 2;
    ASSERT_TRUE(source->Seek(time, SeekTarget::FrameContaining, &error)) << error;
    ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame)
        << error;
    EXPECT_EQ(frame.index, index);
    ASSERT_TRUE(source->Seek(time, SeekTarget::KeyFrameBefore, &error)) << error;
    ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame)
        << error;
    EXPECT_LE(frame.index, index);
    EXPECT_TRUE(frame.keyFrame);
  }
}

// A recording begun mid-broadcast: a transport stream whose first packets belong to a group of
// pictures whose key frame is missing, so nothing decodes until the next key frame. The stream starts
// there: time 0 is that frame, and the frames run from it without gaps to the stream's end.
TEST(FfmpegSource, AStreamCutInsideAGroupOfPicturesStartsAtItsFirstFrameThatDecodes) {
  testing::TempFolder folder;
  const std::string whole = folder.file("whole.ts");
  std::string error;
  ASSERT_TRUE(testing::WritePatternVideo(
      whole, {"mpeg2video", "mpegts", AV_PIX_FMT_YUV420P, kWidth, kHeight, 60, {30, 1}, 15}, &error))
      << error;
  std::ifstream in(whole, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kPacket = 188;  // cut where a transport packet starts, as a recorder does
  const size_t cut = bytes.size() / kPacket * 2 / 5 * kPacket;
  const std::string path = folder.file("cut.ts");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data() + cut),
                                              static_cast<std::streamsize>(bytes.size() - cut));

  std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, &error);
  ASSERT_TRUE(source) << error;
  Bytes buffer(source->FrameBytes());
  SourceFrame frame;
  ASSERT_TRUE(source->Seek(0, SeekTarget::FrameContaining, &error)) << error;
  ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame) << error;
  EXPECT_EQ(frame.start, 0);
  EXPECT_TRUE(frame.keyFrame);
  int frames = 1;
  for (int64_t stop = frame.stop;; stop = frame.stop, ++frames) {
    const ReadResult read = source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error);
    if (read == ReadResult::End) {
      EXPECT_EQ(stop, source->Duration());
      break;
    }
    ASSERT_EQ(read, ReadResult::Frame) << error;
    EXPECT_EQ(frame.start, stop);
  }
  // Not every frame the file has left: the cut group's frames are gone, the later groups are whole.
  EXPECT_LT(frames, 60 - 60 * 2 / 5);
  EXPECT_EQ(frames % 15, 0);
}

// Packed 4:2:2 stores pixels in pairs that share their colour, so a row of 161 pixels has no whole
// number of pairs and the source reports 160.
TEST(FfmpegSource, AnOddWidthIsNarrowedToAnEvenOne) {
  testing::TempFolder folder;
  const std::string path = folder.file("odd.mkv");
  std::string error;
  ASSERT_TRUE(testing::WritePatternVideo(
      path, {"ffv1", "matroska", AV_PIX_FMT_YUV444P, kWidth + 1, kHeight, 2, {30, 1}, 1}, &error))
      << error;
  std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->Width(), kWidth);
  EXPECT_EQ(source->Height(), kHeight);
  // The buffer ends exactly where the frame does, so a conversion at the file's own width overruns.
  auto buffer = std::make_unique<uint8_t[]>(source->FrameBytes());
  SourceFrame frame;
  EXPECT_EQ(source->ReadNextFrame(buffer.get(), source->FrameBytes(), &frame, &error), ReadResult::Frame)
      << error;
  EXPECT_EQ(source->ReadNextFrame(buffer.get(), source->FrameBytes(), &frame, &error), ReadResult::Frame)
      << error;
  EXPECT_EQ(source->ReadNextFrame(buffer.get(), source->FrameBytes(), &frame, &error), ReadResult::End)
      << error;
}

// Each frame shows until the next one starts, and the last until the stream's end, in a file of
// uneven frame lengths; the frame that holds a time just before the next one starts is found.
TEST(FfmpegSource, FramesFollowEachOtherWithoutGapsWhateverTheirLengths) {
  testing::TempFolder folder;
  for (const testing::UnevenVideo& video : testing::UnevenVideos(64, 48, 40)) {
    SCOPED_TRACE(video.name);
    const std::string path = folder.file(std::string(video.name) + ".mkv");
    std::string error;
    ASSERT_TRUE(testing::WritePatternVideo(path, video.format, &error)) << error;
    std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, &error);
    ASSERT_TRUE(source) << error;
    Bytes buffer(source->FrameBytes());
    SourceFrame frame;
    for (int64_t i = 0; i < 40; ++i) {
      ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame) << error;
      EXPECT_EQ(frame.start, video.startOf(i)) << "frame " << i;
      EXPECT_EQ(frame.stop, i + 1 < 40 ? video.startOf(i + 1) : source->Duration()) << "frame " << i;
    }
    EXPECT_GT(frame.stop, frame.start);
    for (int64_t i : {7, 0, 30, 38, 39}) {
      const int64_t time = (i + 1 < 40 ? video.startOf(i + 1) : source->Duration()) - 1;
      ASSERT_TRUE(source->Seek(time, SeekTarget::FrameContaining, &error)) << error;
      ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame) << error;
      EXPECT_EQ(frame.start, video.startOf(i)) << "at " << time;
    }
  }
}

// MPEG-2 streams whose pictures change size halfway through, growing, or shrinking from an odd
// width that the first frames are cropped from: each frame is scaled to the size the source opened
// with, into a sample of that size, never the later frames' size.
TEST(FfmpegSourceDeathTest, FramesOfAnotherSizeAreScaledToTheSizeItOpenedWith) {
  const struct {
    const char* name;
    int32_t width[2], height[2];
  } cases[] = {{"growing", {64, 128}, {48, 96}}, {"shrinking", {129, 66}, {96, 48}}};
  testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> stream;
    for (int part = 0; part < 2; ++part) {
      const std::string file = folder.file("part" + std::to_string(part) + ".m2v");
      std::string error;
      ASSERT_TRUE(testing::WritePatternVideo(
          file, {"mpeg2video", "mpeg2video", AV_PIX_FMT_YUV420P, c.width[part], c.height[part], 5, {25, 1}, 5},
          &error))
          << error;
      const std::vector<unsigned char> bytes = testing::ReadFileBytes(file);
      stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    const std::string path = folder.file(std::string(c.name) + ".m2v");
    testing::WriteFileBytes(path, stream);
    auto readAll = [&] {
      std::string error;
      std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, &error);
      if (!source) std::exit(2);
      testing::GuardedBuffer buffer(source->FrameBytes());
      SourceFrame frame;
      int frames = 0;
      while (source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error) == ReadResult::Frame) ++frames;
      std::fprintf(stderr, "%d frames, %dx%d: %s\n", frames, source->Width(), source->Height(), error.c_str());
      // The decoder may drop a frame where the size changes; the later frames must come, also as
      // the first after a seek.
      const bool sized = source->Width() == (c.width[0] & ~1) && source->Height() == c.height[0];
      const bool late = source->Seek(3'200'000, SeekTarget::FrameContaining, &error) &&
                        source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error) == ReadResult::Frame;
      std::fprintf(stderr, "after a seek: %s\n", error.c_str());
      const int code = frames > 5 && late && error.empty() && sized ? 0 : 1;
      // Closed before the exit: a decoder's threads still running at exit are a leak to the thread
      // checker, which would fail the child whatever it found.
      source.reset();
      std::exit(code);
    };
    EXPECT_EXIT(readAll(), ::testing::ExitedWithCode(0), "");
  }
}

// Stamps that start 10 s into the container: the video's length is its own 3 s, counted from its
// first frame, whatever the container counts from.
TEST(FfmpegSource, AVideoStartingLateInItsContainerIsAsLongAsItsFrames) {
  const struct {
    const char* file;
    const char* codec;
    const char* container;
  } cases[] = {{"late.mkv", "ffv1", "matroska"}, {"late.mp4", "mpeg4", "mp4"}, {"late.nut", "ffv1", "nut"}};
  testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.file(c.file);
    std::string error;
    testing::VideoFormat format{c.codec, c.container, AV_PIX_FMT_YUV420P, 64, 48, 75, {25, 1}, 1};
    format.stampOf = [](int i) { return int64_t{250} + i; };
    ASSERT_TRUE(testing::WritePatternVideo(path, format, &error)) << error;
    std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, &error);
    ASSERT_TRUE(source) << error;
    EXPECT_NEAR(source->Duration(), 3 * kUnitsPerSecond, 10'000);
    Bytes buffer(source->FrameBytes());
    SourceFrame frame;
    ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame) << error;
    EXPECT_EQ(frame.start, 0);
    ASSERT_TRUE(source->Seek(29'900'000, SeekTarget::FrameContaining, &error)) << error;
    ASSERT_EQ(source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame) << error;
    EXPECT_EQ(frame.index, 74);
    EXPECT_FALSE(source->Seek(5 * kUnitsPerSecond, SeekTarget::FrameContaining, &error));
  }
}

// Decodes the file into memory that ends where a frame does, at a protected page, and exits: 0 when
// every frame came at the size asked (with the pattern's luma if `sameLuma`), 1 with the reason on
// the standard error.
[[noreturn]] void DecodeEndingAtAGuardPage(const std::string& path, const ViewOptions& view, int32_t width,
                                           int32_t height, int frames, bool sameLuma) {
  std::string error;
  std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, view, &error);
  if (!source || source->Width() != width || source->Height() != height) {
    std::fprintf(stderr, "opened wrongly: %s\n", error.c_str());
    std::exit(1);
  }
  testing::GuardedBuffer buffer(source->FrameBytes());
  Bytes expected(source->FrameBytes());
  SourceFrame frame;
  for (int i = 0; i < frames; ++i) {
    if (source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error) != ReadResult::Frame) {
      std::fprintf(stderr, "frame %d: %s\n", i, error.c_str());
      std::exit(1);
    }
    DrawPatternFrame(i, width, height, expected.data());
    for (size_t b = 0; sameLuma && b < expected.size(); b += 2) {
      if (buffer.data()[b] != expected[b]) {
        std::fprintf(stderr, "frame %d: luma byte %zu differs\n", i, b);
        std::exit(1);
      }
    }
  }
  source.reset();  // its threads end before the process does
  std::exit(0);
}

// The filters are not instrumented, so a conversion that runs past a row is caught by a guard page:
// through every kind of chain, at every width.
TEST(FfmpegSourceDeathTest, WritesNoByteBeyondTheFrameAtAnyWidth) {
  std::vector<int32_t> widths;
  for (int32_t w = 2; w <= 40; ++w) widths.push_back(w);
  widths.insert(widths.end(), {322, 328, 1922});
  // The chains that convert more than the pixel format, at fewer widths: every residue of a vector
  // below 9 and a few beyond.
  const std::vector<int32_t> someWidths = {2, 3, 4, 5, 6, 7, 8, 9, 31, 33, 322, 1922};
  ViewOptions deinterlaced;
  deinterlaced.deinterlace = Deinterlace::On;
  const struct {
    const char* name;
    const char* container;
    AVPixelFormat pixels;
    AVColorSpace matrix;
    int rotation;
    ViewOptions view;
    bool sameLuma;  // the chain only repacks the frames
  } chains[] = {{"BT.601 4:2:0", "matroska", AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, 0, {}, true},
                {"BT.601 4:2:2", "matroska", AV_PIX_FMT_YUV422P, AVCOL_SPC_SMPTE170M, 0, {}, true},
                {"BT.709 4:2:0", "matroska", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, 0, {}, false},
                {"turned 4:4:4", "mov", AV_PIX_FMT_YUV444P, AVCOL_SPC_SMPTE170M, 90, {}, false},
                {"deinterlaced 4:2:2", "matroska", AV_PIX_FMT_YUV422P, AVCOL_SPC_UNSPECIFIED, 0, deinterlaced, false}};
  testing::TempFolder folder;
  for (const auto& chain : chains) {
    for (int32_t width : chain.sameLuma ? widths : someWidths) {
      SCOPED_TRACE(std::string(chain.name) + " at width " + std::to_string(width));
      const std::string path = folder.file("w" + std::to_string(width) + "." + chain.container);
      testing::VideoFormat format{"ffv1", chain.container, chain.pixels, width, 4, 2, {30, 1}, 1};
      format.matrix = chain.matrix;
      format.rotation = chain.rotation;
      std::string error;
      ASSERT_TRUE(testing::WritePatternVideo(path, format, &error)) << error;
      const bool sideways = chain.rotation % 180 != 0;
      const int32_t shownWidth = (sideways ? 4 : width) & ~1, shownHeight = sideways ? width : 4;
      EXPECT_EXIT(DecodeEndingAtAGuardPage(path, chain.view, shownWidth, shownHeight, 2,
                                           chain.sameLuma && width % 2 == 0),
                  ::testing::ExitedWithCode(0), "");
    }
  }
}

// A WAV file of 0.1 s of silence: a file FFmpeg reads, with no video in it.
std::vector<unsigned char> SilentWave() {
  std::vector<unsigned char> bytes;
  auto text = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
  auto number = [&](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  const uint32_t samples = 800;
  text("RIFF"), number(36 + samples * 2, 4), text("WAVE");
  text("fmt "), number(16, 4), number(1, 2), number(1, 2), number(8000, 4), number(16000, 4), number(2, 2),
      number(16, 2);
  text("data"), number(samples * 2, 4);
  bytes.resize(bytes.size() + samples * 2, 0);
  return bytes;
}

// A file's bytes written into a named pipe by a thread of their own, for as long as a reader takes them.
class PipedFile {
 public:
  PipedFile(const std::string& pipe, std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {
    EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A reader that gives up early must fail the test, not end it by SIGPIPE.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &m_previous);
    m_writer = std::thread([this, pipe] {
      std::ofstream(pipe, std::ios::binary)
          .write(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size());
    });
  }
  ~PipedFile() {
    m_writer.join();
    sigaction(SIGPIPE, &m_previous, nullptr);
  }

 private:
  std::vector<unsigned char> m_bytes;
  struct sigaction m_previous = {};
  std::thread m_writer;
};

// A pipe has no size to measure, which must not read as an empty file: `cat clip.mkv | znsshot snap
// /dev/stdin` plays the stream as it comes.
TEST(FfmpegSource, AVideoThroughAPipeIsReadAsItComes) {
  testing::TempFolder folder;
  std::string error;
  const std::string clip = folder.file("clip.mkv"), pipe = folder.file("pipe");
  ASSERT_TRUE(testing::WritePatternVideo(
      clip, {"ffv1", "matroska", AV_PIX_FMT_YUV422P, kWidth, kHeight, 6, {30, 1}, 1}, &error))
      << error;
  std::vector<int64_t> indices;
  {
    const PipedFile piped(pipe, testing::ReadFileBytes(clip));
    std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(pipe, &error);
    if (source) {
      Bytes buffer(source->FrameBytes()), expected(buffer.size());
      SourceFrame frame;
      while (source->ReadNextFrame(buffer.data(), buffer.size(), &frame, &error) == ReadResult::Frame) {
        DrawPatternFrame(frame.index, kWidth, kHeight, expected.data());
        EXPECT_TRUE(buffer == expected) << "frame " << frame.index << " differs";
        indices.push_back(frame.index);
      }
    }
  }
  ASSERT_FALSE(indices.empty()) << error;
  EXPECT_EQ(indices, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
}

// A container with a length is measured by seeking to its end; through a pipe that reads past all
// a pipe can give back, and the refusal must say so rather than call the file cut short.
TEST(FfmpegSource, AFileWithALengthLargerThanAPipeHoldsIsRefusedThroughAPipe) {
  testing::TempFolder folder;
  std::string error;
  const std::string clip = folder.file("long.mkv"), pipe = folder.file("pipe");
  ASSERT_TRUE(testing::WritePatternVideo(
      clip, {"ffv1", "matroska", AV_PIX_FMT_YUV422P, 640, 480, 100, {30, 1}, 1}, &error))
      << error;
  const std::vector<unsigned char> bytes = testing::ReadFileBytes(clip);
  ASSERT_GT(bytes.size(), 256u << 10) << "the clip must outgrow a pipe (64 KB) and the reader's buffers";
  {
    const PipedFile piped(pipe, bytes);
    EXPECT_EQ(FfmpegSource::Open(pipe, &error), nullptr);
  }
  EXPECT_EQ(
      error,
      pipe +
          ": cannot be read from a pipe: a Matroska / WebM file with a length is read by seeking in it; "
          "give it as a file");
}

// Each file is refused with its name and what is wrong with it in a user's words.
TEST(FfmpegSource, FilesItCannotUseAreRefusedWithWhatIsWrong) {
  testing::TempFolder folder;
  std::string error;
  const std::string mkv = folder.file("whole.mkv"), mp4 = folder.file("whole.mp4");
  ASSERT_TRUE(testing::WritePatternVideo(
      mkv, {"ffv1", "matroska", AV_PIX_FMT_YUV420P, 64, 48, 10, {25, 1}, 1}, &error)) << error;
  ASSERT_TRUE(testing::WritePatternVideo(
      mp4, {"mpeg4", "mp4", AV_PIX_FMT_YUV420P, 64, 48, 10, {25, 1}, 5}, &error)) << error;
  const std::vector<unsigned char> whole = testing::ReadFileBytes(mkv);
  // Matroska up to its first cluster: every header, no frame.
  const unsigned char cluster[] = {0x1F, 0x43, 0xB6, 0x75};
  const auto firstCluster = std::search(whole.begin(), whole.end(), std::begin(cluster), std::end(cluster));
  ASSERT_NE(firstCluster, whole.end());
  testing::WriteFileBytes(folder.file("headers.mkv"), {whole.begin(), firstCluster});
  // MP4 writes its index after the frames: a download cut short has none.
  const std::vector<unsigned char> movie = testing::ReadFileBytes(mp4);
  const unsigned char index[] = {'m', 'o', 'o', 'v'};
  const auto indexAt = std::search(movie.begin(), movie.end(), std::begin(index), std::end(index));
  ASSERT_NE(indexAt, movie.end());
  testing::WriteFileBytes(folder.file("unindexed.mp4"), {movie.begin(), indexAt - 4});
  testing::WriteFileBytes(folder.file("empty.mkv"), {});
  testing::WriteFileBytes(folder.file("notes.txt"), {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o', '\n'});
  testing::WriteFileBytes(folder.file("silence.wav"), SilentWave());
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "color=size=16x16:rate=10", "-vf", "scale=1:1",
                                  "-frames:v", "2", "-c:v", "ffv1", folder.file("dot.mkv")},
                                 folder.path().string(), &error))
      << error;

  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"missing.mkv", "No such file or directory"},
               {"empty.mkv", "the file is empty"},
               {"headers.mkv", "the file ends early (truncated?)"},
               {"unindexed.mp4", "the file ends early (truncated?)"},
               {"notes.txt", "not a video file of a kind FFmpeg knows"},
               {"silence.wav", "no video stream"},
               {"dot.mkv", "its video is 1x1, too small for frames of pixel pairs (at least 2x1)"}};
  for (const auto& c : cases) {
    const std::string path = folder.file(c.file);
    EXPECT_FALSE(FfmpegSource::Open(path, &error)) << c.file;
    EXPECT_EQ(error.rfind(path + ": " + c.message, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace znsshot::sources
