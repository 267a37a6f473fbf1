// sources_test.cpp: the test pattern, frame timing and raw packed frame files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/font/text_font.h"
#include "host/sources/frame_timing.h"
#include "host/sources/raw_file_source.h"
#include "host/sources/test_pattern.h"
#include "host/temp_folder.h"

namespace znsshot::sources {
namespace {

using Bytes = std::vector<uint8_t>;

// YUY2 takes two bytes per pixel, so a 6x4 frame is 6 * 2 * 4 = 48 bytes. The cast comes first so
// that the product is computed as size_t.
Bytes PatternFrame(int64_t index, int32_t width = kPatternWidth, int32_t height = kPatternHeight) {
  Bytes frame(static_cast<size_t>(width) * 2 * height);
  DrawPatternFrame(index, width, height, frame.data());
  return frame;
}

// Luma sits at the even bytes of YUY2: at width 640, pixel 3 of row 1 is byte (640 + 3) * 2 =
// 1286. Nothing is bounds checked, so x and y must lie inside the frame.
uint8_t LumaAt(const Bytes& yuy2, int32_t width, int32_t x, int32_t y) {
  return yuy2[(static_cast<size_t>(y) * width + x) * 2];
}

// Reads the frame number back from the plate, sampling the middle of every font pixel: an
// independent check that the digits are drawn, where they belong, in the font.
int64_t ReadFrameNumber(const Bytes& yuy2, int32_t width) {
  int64_t number = 0;
  for (int d = 0; d < kPatternDigits; ++d) {
    int found = -1;
    // The first digit whose pixels all match is taken. When none matches, the result is -1, which
    // no frame index equals, so the caller's comparison fails.
    for (int digit = 0; digit <= 9 && found < 0; ++digit) {
      bool matches = true;
      for (int row = 0; row < font::kGlyphHeight && matches; ++row) {
        for (int column = 0; column < font::kGlyphWidth && matches; ++column) {
          // One font pixel of margin precedes the first digit and one separates neighbours, hence
          // 1 + d * (kGlyphWidth + 1). The added half scale moves from the corner of the enlarged
          // pixel to its middle.
          const int32_t x = kPatternPlateX + kPatternDigitScale * (1 + d * (font::kGlyphWidth + 1) + column) +
                            kPatternDigitScale / 2;
          const int32_t y = kPatternPlateY + kPatternDigitScale * (1 + row) + kPatternDigitScale / 2;
          matches = (LumaAt(yuy2, width, x, y) > 128) == font::GlyphOf(U'0' + digit).Pixel(column, row);
        }
      }
      if (matches) found = digit;
    }
    if (found < 0) return -1;
    // The leftmost digit counts most: 1, 2, 3 builds 1, 12, 123. Leading zeros leave the number at
    // 0.
    number = number * 10 + found;
  }
  return number;
}

TEST(TestPattern, EveryFrameIsDistinctCarriesItsNumberAndMoves) {
  std::set<Bytes> seen;
  Bytes previous;
  const size_t belowPlate = static_cast<size_t>(kPatternWidth) * 2 * 100;  // rows 100 on
  for (int64_t i = 0; i < kPatternFrameCount; ++i) {
    Bytes frame = PatternFrame(i);
    ASSERT_EQ(ReadFrameNumber(frame, kPatternWidth), i);
    if (!previous.empty()) {
      size_t changed = 0;
      // Starting at row 100 keeps the changing digits of the plate from passing as motion.
      for (size_t b = belowPlate; b < frame.size(); ++b) changed += frame[b] != previous[b];
      ASSERT_GT(changed, frame.size() / 100) << "frame " << i << " hardly moves";
    }
    // The set finds a repeat anywhere in the sequence, while the comparison above sees neighbours
    // only. The insert copies the frame, so it has to come before the move.
    seen.insert(frame);
    previous = std::move(frame);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kPatternFrameCount));
  EXPECT_EQ(ReadFrameNumber(PatternFrame(98765), kPatternWidth), 98765);
}

TEST(TestPattern, FramesAreAFunctionOfTheirNumberAlone) {
  EXPECT_EQ(PatternFrame(123), PatternFrame(123));
  TestPatternSource source;
  EXPECT_EQ(source.Width(), 640);
  EXPECT_EQ(source.Height(), 480);
  // 10'000'000 / 30 is cut to 333'333, yet the duration is the exact 10 s and not 300 * 333'333 =
  // 99'999'900.
  EXPECT_EQ(source.FrameDuration(), 333'333);
  EXPECT_EQ(source.Duration(), 100'000'000);
  // Read in any order, a frame equals the one drawn afresh; every byte is legal video range.
  Bytes buffer(source.FrameBytes());
  SourceFrame frame;
  std::string error;
  // Frame 17 is read twice, once after frame 0 and once after frame 299, so a result that depended
  // on the previous read would show.
  for (int64_t index : {250, 0, 17, 299, 17}) {
    ASSERT_TRUE(source.Seek(source.Timing().StartOf(index), SeekTarget::FrameContaining, &error)) << error;
    ASSERT_EQ(source.ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame);
    EXPECT_EQ(frame.index, index);
    EXPECT_EQ(buffer, PatternFrame(index)) << "frame " << index;
  }
  for (uint8_t b : buffer) ASSERT_TRUE(b >= 16 && b <= 240);
}

TEST(FrameTiming, StartsAreExactAndIndexAtInvertsThem) {
  const FrameRate rates[] = {{30, 1}, {30000, 1001}, {25, 1}, {7, 3}, {1000, 1}};
  for (const FrameRate& rate : rates) {
    FrameTiming timing(rate);
    // At 30000/1001 the last index gives 123456789 * 1001 * 10'000'000, about 1.24e18: it fits in
    // 64 bits but exceeds what a double holds exactly.
    for (int64_t i : {int64_t{0}, int64_t{1}, int64_t{29}, int64_t{30}, int64_t{1001}, int64_t{123456789}}) {
      SCOPED_TRACE(std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator) + " frame " +
                   std::to_string(i));
      const int64_t start = timing.StartOf(i);
      EXPECT_EQ(timing.IndexAt(start), i);
      // A frame's interval includes its start and excludes the next one. At 25 frames per second
      // frame 1 holds 400'000 to 799'999, and 399'999 still belongs to frame 0.
      EXPECT_EQ(timing.IndexAt(timing.StartOf(i + 1) - 1), i);
      if (i > 0) {
        EXPECT_EQ(timing.IndexAt(start - 1), i - 1);
      }
    }
  }
  FrameTiming ntsc({30000, 1001});
  // 30 * 1001 * 10'000'000 / 30000 is exactly 10'010'000. Adding up thirty rounded durations of
  // 333'666 would give 10'009'980, 20 units short.
  EXPECT_EQ(ntsc.StartOf(30), 10'010'000);  // no drift: exactly 1.001 s
  EXPECT_EQ(ntsc.StartOf(1), 333'666);
  EXPECT_EQ(ntsc.FrameDuration(), 333'666);
}

TEST(TestPattern, SeekFindsTheFrameThatHoldsTheTimeAndStopsAtTheEnds) {
  TestPatternSource source;
  const struct {
    int64_t time;
    int64_t index;  // -1: the end
  } cases[] = {{0, 0}, {333'332, 0}, {333'333, 1}, {5'000'000, 15}, {99'999'999, 299}, {100'000'000, -1}};
  Bytes buffer(source.FrameBytes());
  std::string error;
  for (const auto& c : cases) {
    // Pattern frames do not depend on earlier ones, so both targets must land on the same frame.
    for (SeekTarget target : {SeekTarget::KeyFrameBefore, SeekTarget::FrameContaining}) {
      SCOPED_TRACE(c.time);
      ASSERT_TRUE(source.Seek(c.time, target, &error)) << error;
      SourceFrame frame;
      ReadResult read = source.ReadNextFrame(buffer.data(), buffer.size(), &frame, &error);
      if (c.index < 0) {
        EXPECT_EQ(read, ReadResult::End);
        continue;
      }
      ASSERT_EQ(read, ReadResult::Frame);
      EXPECT_EQ(frame.index, c.index);
      EXPECT_LE(frame.start, c.time);
      EXPECT_GT(frame.stop, c.time);
    }
  }
  // One unit before the start and one past the duration are refused, and the message names the
  // valid range.
  for (int64_t outside : {int64_t{-1}, int64_t{100'000'001}}) {
    EXPECT_FALSE(source.Seek(outside, SeekTarget::FrameContaining, &error));
    EXPECT_NE(error.find("outside the stream (0:00 to 0:10)"), std::string::npos) << error;
  }
  // Reading on from the last frame ends; a short buffer fails without writing past it.
  ASSERT_TRUE(source.Seek(99'999'999, SeekTarget::FrameContaining, &error));
  SourceFrame frame;
  EXPECT_EQ(source.ReadNextFrame(buffer.data(), buffer.size() - 1, &frame, &error), ReadResult::Failed);
  EXPECT_FALSE(error.empty());
  // The failed read must not use up the frame: the same position is read again, now with a large
  // enough buffer.
  ASSERT_EQ(source.ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::Frame);
  // Frame 299 starts at 99'666'666 after rounding down, so it lasts 333'334 units, one more than
  // the nominal duration, to end with the stream.
  EXPECT_EQ(frame.stop, 100'000'000);
  EXPECT_EQ(source.ReadNextFrame(buffer.data(), buffer.size(), &frame, &error), ReadResult::End);
}

class RawFileSourceTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 6;
  static constexpr int32_t kHeight = 4;
  static constexpr int kFrames = 3;

  // Three distinct small pattern frames, in YUY2 and swapped into UYVY.
  RawFileSourceTest() {
    for (int i = 0; i < kFrames; ++i) {
      // Indexes 0, 40 and 80 give pictures that differ, so frames returned in the wrong order
      // would be noticed. Together they make 3 * 48 = 144 bytes.
      Bytes frame = PatternFrame(i * 40, kWidth, kHeight);
      m_yuy2.insert(m_yuy2.end(), frame.begin(), frame.end());
    }
    m_uyvy = m_yuy2;
    for (size_t i = 0; i < m_uyvy.size(); i += 2) std::swap(m_uyvy[i], m_uyvy[i + 1]);
  }

  // Every call writes the same file name, so a source from an earlier call should be gone before
  // the next one. A refused file gives a null pointer and the reason in `error`.
  std::unique_ptr<RawFileSource> Open(const Bytes& contents, PackedOrder order, std::string* error,
                                      FrameRate rate = {25, 1}) {
    const std::string path = m_folder.file("frames.yuv");
    testing::WriteFileBytes(path, contents);
    return RawFileSource::Open({path, kWidth, kHeight, rate, order}, error);
  }

  // Reads from wherever the source stands, without seeking to the start first. The loop stops on a
  // failure as well as at the end, and the empty error tells the two apart.
  static Bytes ReadAll(FrameSource& source, std::vector<SourceFrame>* frames) {
    Bytes all;
    Bytes buffer(source.FrameBytes());
    SourceFrame frame;
    std::string error;
    while (source.ReadNextFrame(buffer.data(), buffer.size(), &frame, &error) == ReadResult::Frame) {
      all.insert(all.end(), buffer.begin(), buffer.end());
      frames->push_back(frame);
    }
    EXPECT_TRUE(error.empty()) << error;
    return all;
  }

  testing::TempFolder m_folder;
  Bytes m_yuy2;
  Bytes m_uyvy;
};

TEST_F(RawFileSourceTest, Yuy2AndUyvyFilesGiveTheSameYuy2Frames) {
  for (PackedOrder order : {PackedOrder::Yuy2, PackedOrder::Uyvy}) {
    SCOPED_TRACE(order == PackedOrder::Yuy2 ? "YUY2" : "UYVY");
    std::string error;
    std::unique_ptr<RawFileSource> source = Open(order == PackedOrder::Yuy2 ? m_yuy2 : m_uyvy, order, &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->FrameCount(), kFrames);
    EXPECT_EQ(source->Duration(), 3 * 400'000);
    EXPECT_EQ(source->FrameDuration(), 400'000);
    std::vector<SourceFrame> frames;
    EXPECT_EQ(ReadAll(*source, &frames), m_yuy2);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].start, 800'000);
    EXPECT_EQ(frames[2].stop, 1'200'000);

    // The source has been read to its end here, so this also shows that a seek brings it back.
    // Time 400'000 is the start of frame 1, which leaves out the first third of the bytes.
    ASSERT_TRUE(source->Seek(400'000, SeekTarget::FrameContaining, &error));
    frames.clear();
    EXPECT_EQ(ReadAll(*source, &frames), Bytes(m_yuy2.begin() + m_yuy2.size() / 3, m_yuy2.end()));
    EXPECT_EQ(frames.front().index, 1);
  }
}

TEST_F(RawFileSourceTest, RefusesFilesThatAreNotWholeFrames) {
  std::string error;
  // 144 - 5 = 139 bytes, which is two whole frames of 48 and 43 bytes of a third, the numbers the
  // message must give.
  Bytes truncated(m_yuy2.begin(), m_yuy2.end() - 5);
  EXPECT_FALSE(Open(truncated, PackedOrder::Yuy2, &error));
  EXPECT_NE(
      error.find("139 bytes is not a whole number of 6x4 YUY2 frames (48 bytes each): the last frame is "
                 "cut off after 43 bytes; check --input-size"),
      std::string::npos)
      << error;
  // Zero bytes is a whole multiple of 48, so an empty file needs a refusal of its own.
  EXPECT_FALSE(Open({}, PackedOrder::Uyvy, &error));
  EXPECT_NE(error.find("the file is empty"), std::string::npos) << error;
  EXPECT_FALSE(RawFileSource::Open({m_folder.file("missing.yuv"), kWidth, kHeight}, &error));
  // Searching backwards from position 0 matches only at the very start, so the message has to
  // begin with the path.
  EXPECT_EQ(error.rfind(m_folder.file("missing.yuv") + ": ", 0), 0u) << error;
  // Two YUY2 pixels share one U and one V, so an odd width has no layout. The file does not exist
  // either, and the message must still be about the width.
  EXPECT_FALSE(RawFileSource::Open({m_folder.file("x.yuv"), 5, 4}, &error));
  EXPECT_NE(error.find("even width"), std::string::npos) << error;
}

}  // namespace
}  // namespace znsshot::sources
