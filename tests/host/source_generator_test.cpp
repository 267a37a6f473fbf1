// source_generator_test.cpp: sources opened from command-line words, and pushed as generated frames.
#include <gtest/gtest.h>

#include <vector>

#include "host/sources/open_source.h"
#include "host/sources/source_frame_generator.h"
#include "host/sources/test_pattern.h"
#include "host/temp_folder.h"

namespace znsshot::sources {
namespace {

using Bytes = std::vector<uint8_t>;

// Opens a source for each set of options and checks its description, size and length, or how the
// refusal begins. The raw layout decides the path: with one, the file is read as bare frames;
// without one, a named file needs FFmpeg, which the Windows build does not use here.
TEST(OpenSource, TheOptionsChooseTheSource) {
  testing::TempFolder folder;
  const std::string raw = folder.file("frames.yuv");
  // Two bytes a pixel make 4 x 2 x 2 = 16 bytes a frame, so the 48 bytes hold exactly three
  // frames.
  testing::WriteFileBytes(raw, Bytes(4 * 2 * 2 * 3, 0x80));  // three 4x2 frames
  const std::string text = folder.file("notes.txt");
  testing::WriteFileBytes(text, {'h', 'i', '\n'});

  // Options left at their defaults name no file, and that selects the test pattern.
  SourceOptions pattern;
  SourceOptions uyvy{raw, RawLayout{4, 2, {25, 1}, PackedOrder::Uyvy}};
  SourceOptions missing{folder.file("missing.yuv"), RawLayout{4, 2}};
  SourceOptions undecodable{text};
  const struct {
    const char* what;
    SourceOptions options;
    std::string description;  // empty: refused
    int32_t width, height;
    // In 100 ns units: the pattern's 100000000 is 10 s, and three raw frames at 25 a second are 3
    // x 400000 = 1200000.
    int64_t duration;
    std::string errorStart;
  } cases[] = {
      {"pattern", pattern, "test pattern", 640, 480, 100'000'000, ""},
      {"raw UYVY", uyvy, "raw UYVY frames", 4, 2, 1'200'000, ""},
      {"missing raw file", missing, "", 0, 0, 0, missing.name + ": "},
#ifdef _WIN32
      {"a file without a size", undecodable, "", 0, 0, 0,
       text + ": only raw frame files are read here: give --input-size WxH"},
#else
      {"a file FFmpeg cannot open", undecodable, "", 0, 0, 0, text + ": "},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::unique_ptr<FrameSource> source = OpenSource(c.options, &error);
    if (c.description.empty()) {
      EXPECT_FALSE(source);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // The rest of the message may differ between systems.
      EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
      continue;
    }
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Description(), c.description);
    EXPECT_EQ(source->Width(), c.width);
    EXPECT_EQ(source->Height(), c.height);
    EXPECT_EQ(source->Duration(), c.duration);
  }
}

// Checks that the generator offers a single type, fixed by its source, and accepts that type but
// not one of another size.
TEST(SourceFrameGenerator, OffersOneYuy2TypeOfTheSource) {
  SourceFrameGenerator generator(std::make_unique<TestPatternSource>());
  CMediaType type;
  ASSERT_EQ(generator.GetMediaType(0, &type), S_OK);
  EXPECT_TRUE(*type.Type() == MEDIATYPE_Video);
  EXPECT_TRUE(*type.Subtype() == MEDIASUBTYPE_YUY2);
  EXPECT_TRUE(*type.FormatType() == FORMAT_VideoInfo);
  // This has to stop the test on failure, because the format block is read as a VIDEOINFOHEADER
  // right after it.
  ASSERT_GE(type.FormatLength(), sizeof(VIDEOINFOHEADER));
  const auto* format = reinterpret_cast<const VIDEOINFOHEADER*>(type.Format());
  // 10000000 / 30 with the fraction dropped.
  EXPECT_EQ(format->AvgTimePerFrame, 333'333);
  EXPECT_EQ(format->bmiHeader.biWidth, 640);
  EXPECT_EQ(format->bmiHeader.biHeight, 480);
  EXPECT_EQ(format->bmiHeader.biBitCount, 16);
  EXPECT_EQ(format->bmiHeader.biCompression, 0x32595559u);  // "YUY2" as a little-endian FourCC
  EXPECT_EQ(format->bmiHeader.biSizeImage, 640u * 480 * 2);
  EXPECT_EQ(type.GetSampleSize(), 640u * 480 * 2);
  EXPECT_EQ(generator.CheckMediaType(&type), S_OK);
  EXPECT_EQ(generator.SetMediaType(&type), S_OK);
  // VFW_S_NO_MORE_ITEMS is a success code, so the exact value is compared; a plain success check
  // could not tell the end of the list from another type.
  EXPECT_EQ(generator.GetMediaType(1, &type), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(generator.FrameBytes(), 640 * 480 * 2);
  EXPECT_EQ(generator.Duration(), 100'000'000);

  // Starts from the type the generator accepts and changes the width alone, so the refusal can
  // have no other cause.
  CMediaType other = SourceFrameGenerator::Yuy2Type(TestPatternSource());
  reinterpret_cast<VIDEOINFOHEADER*>(other.Format())->bmiHeader.biWidth = 320;
  EXPECT_EQ(generator.CheckMediaType(&other), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(generator.SetMediaType(&other), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(SourceFrameGenerator, PushesFramesWithTimesNumbersAndTheEnd) {
  SourceFrameGenerator generator(std::make_unique<TestPatternSource>());
  Bytes buffer(static_cast<size_t>(generator.FrameBytes()));
  Bytes expected(buffer.size());
  graph::GeneratedFrame frame;
  const LONG capacity = generator.FrameBytes();

  // Aims inside a frame, not at its edge: 50000000 + 100000 lies within frame 150, which ends at
  // 50333333. The next frame pushed must be the whole of frame 150, with its own start time.
  ASSERT_EQ(generator.Seek(150 * 10'000'000LL / 30 + 100'000), S_OK);
  for (int64_t index : {150, 151}) {
    ASSERT_EQ(generator.FillNextFrame(buffer.data(), capacity, &frame), S_OK) << generator.LastError();
    // Times are worked out from the frame number, not by adding up rounded lengths: 300 steps of
    // 333333 would end at 99999900, short of the 100000000 duration.
    EXPECT_EQ(frame.start, index * 10'000'000 / 30);
    EXPECT_EQ(frame.stop, (index + 1) * 10'000'000 / 30);
    // The media times count frames, not 100 ns units.
    EXPECT_EQ(frame.mediaStart, index);
    EXPECT_EQ(frame.mediaStop, index + 1);
    EXPECT_EQ(frame.length, capacity);
    EXPECT_TRUE(frame.syncPoint);
    EXPECT_EQ(frame.newType, nullptr);
    DrawPatternFrame(index, kPatternWidth, kPatternHeight, expected.data());
    EXPECT_TRUE(buffer == expected) << "frame " << index;
  }

  // One byte too few is enough for a refusal.
  EXPECT_EQ(generator.FillNextFrame(buffer.data(), capacity - 1, &frame), E_FAIL);
  EXPECT_NE(generator.LastError().find("too small"), std::string::npos) << generator.LastError();

  EXPECT_EQ(generator.Seek(generator.Duration() + 1), E_INVALIDARG);
  EXPECT_NE(generator.LastError().find("outside the stream"), std::string::npos) << generator.LastError();
  // The last valid position, 99999999, falls in frame 299, the last of the 300.
  ASSERT_EQ(generator.Seek(generator.Duration() - 1), S_OK);
  ASSERT_EQ(generator.FillNextFrame(buffer.data(), capacity, &frame), S_OK);
  EXPECT_EQ(frame.mediaStart, 299);
  // S_FALSE marks the end of the stream. It also counts as success in COM, so a caller has to
  // compare it by value.
  EXPECT_EQ(generator.FillNextFrame(buffer.data(), capacity, &frame), S_FALSE);
}

}  // namespace
}  // namespace znsshot::sources
