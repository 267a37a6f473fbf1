// video_type_facts_test.cpp: the facts a system decoder's media type gives, from hand-built types
// of either video-info layout: size, picture aspect, frame rate, fields, colour tags, and blocks
// too short for their layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/graph/video_type_facts.h"

namespace znsshot::graph {
namespace {

// Checks what ReadVideoTypeFacts makes of DirectShow media types built by hand, without a decoder.
// Each table row describes a Block, TypeOf lays it out as the bytes and AM_MEDIA_TYPE a decoder
// would give, and the test compares the facts read back or expects none. The bytes stay in a
// vector owned by the test, since the media type only points at them. A last test covers the names
// given to subtypes.
constexpr REFERENCE_TIME kPal = 400000;

// The defaults make a valid 720x576 YUY2 type in the second layout with no aspect, field or colour
// information, so a table row names only what it changes.
struct Block {
  GUID formatType = FORMAT_VideoInfo2;
  GUID subtype = MEDIASUBTYPE_YUY2;
  LONG width = 720;
  LONG height = 576;
  DWORD aspectX = 0, aspectY = 0;
  DWORD interlace = 0;
  DWORD control = 0;
  ULONG shortBy = 0;  // bytes cut from the block's end
};

// A type as a decoder hands it over; the block lives in `bytes`.
AM_MEDIA_TYPE TypeOf(const Block& block, std::vector<BYTE>* bytes) {
  VIDEOINFOHEADER2 info = {};
  info.AvgTimePerFrame = kPal;
  info.dwInterlaceFlags = block.interlace;
  info.dwPictAspectRatioX = block.aspectX;
  info.dwPictAspectRatioY = block.aspectY;
  info.dwControlFlags = block.control;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = block.width;
  info.bmiHeader.biHeight = block.height;
  info.bmiHeader.biBitCount = 16;
  // Any format type other than FORMAT_VideoInfo2 gets the first layout, GUID_NULL included. That
  // layout has no place for the aspect, interlace and control words, so what a row sets there is
  // dropped.
  if (block.formatType == FORMAT_VideoInfo2) {
    bytes->assign(reinterpret_cast<const BYTE*>(&info), reinterpret_cast<const BYTE*>(&info) + sizeof info);
  } else {
    VIDEOINFOHEADER first = {};
    first.AvgTimePerFrame = info.AvgTimePerFrame;
    first.bmiHeader = info.bmiHeader;
    bytes->assign(reinterpret_cast<const BYTE*>(&first),
                  reinterpret_cast<const BYTE*>(&first) + sizeof first);
  }
  // Cuts the end off while the format type still claims the full layout. shortBy must not exceed
  // the layout's size, or the unsigned subtraction wraps; equal to it, the block is empty.
  bytes->resize(bytes->size() - block.shortBy);
  AM_MEDIA_TYPE type = {};
  type.majortype = MEDIATYPE_Video;
  type.subtype = block.subtype;
  type.formattype = block.formatType;
  type.cbFormat = static_cast<ULONG>(bytes->size());
  // Points into the caller's vector, which must outlive the returned type and not be resized while
  // it is in use.
  type.pbFormat = bytes->data();
  return type;
}

// The colour words in the control flags' upper bits: range at 12, matrix at 15, transfer at 27.
constexpr DWORD Colour(DWORD range, DWORD matrix, DWORD transfer) {
  // Colour(2, 1, 5) sets 0x2000, 0x8000 and 0x28000000 beside the two flags. The flags are always
  // set here, so a row that tests a missing flag has to spell out its bits by hand.
  return AMCONTROL_USED | AMCONTROL_COLORINFO_PRESENT | range << 12 | matrix << 15 | transfer << 27;
}

// The stored height is kept and the width follows the aspect: 576 * 16 / 9 = 1024, and 1024 / 720
// reduces to a sample aspect of 64/45. For NTSC, 480 * 4 / 3 = 640 gives 8/9. An aspect with
// either half zero counts as not told and leaves the pixels square.
TEST(VideoTypeFactsTest, DisplaySizeFollowsThePicturesAspectAtItsStoredHeight) {
  const struct {
    const char* name;
    Block block;
    int32_t displayWidth;
    sources::Ratio sampleAspect;
  } cases[] = {
      {"16:9 PAL", {.aspectX = 16, .aspectY = 9}, 1024, {64, 45}},
      {"4:3 PAL", {.aspectX = 4, .aspectY = 3}, 768, {16, 15}},
      {"square pixels told as 5:4", {.aspectX = 5, .aspectY = 4}, 720, {1, 1}},
      {"4:3 NTSC", {.width = 720, .height = 480, .aspectX = 4, .aspectY = 3}, 640, {8, 9}},
      {"top-down picture", {.height = -576, .aspectX = 16, .aspectY = 9}, 1024, {64, 45}},
      {"no aspect told", {}, 720, {1, 1}},
      {"half an aspect told", {.aspectX = 16}, 720, {1, 1}},
      {"first layout", {.formatType = FORMAT_VideoInfo}, 720, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes;
    const std::optional<VideoTypeFacts> facts = ReadVideoTypeFacts(TypeOf(c.block, &bytes));
    // Ends the test here on no facts, since the lines below dereference the optional.
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, c.block.width);
    // A negative biHeight marks a top-down picture; the facts carry its size without the sign.
    EXPECT_EQ(facts->height, std::abs(c.block.height));
    EXPECT_EQ(facts->video.storedWidth, c.block.width);
    EXPECT_EQ(facts->video.displayWidth, c.displayWidth);
    EXPECT_EQ(facts->video.displayHeight, std::abs(c.block.height));
    EXPECT_EQ(facts->video.sampleAspect, c.sampleAspect);
    EXPECT_EQ(facts->frameDuration, kPal);
    // 10,000,000 units of 100 ns in a second / 400,000 a frame = 25.
    EXPECT_EQ(facts->video.frameRate, (sources::Ratio{25, 1}));
    // No row holds a rotation, so the facts must report it as unknown and not as a known zero.
    EXPECT_FALSE(facts->video.rotationKnown);
    EXPECT_EQ(facts->video.rotation, 0);
  }
}

// Three outcomes are kept apart: words that are absent or lack their flag read as not told,
// flagged words of zero as not tagged, and flagged values outside the known ones are printed with
// their number. A field order counts only with the interlaced flag. An RGB type has no matrix
// whatever its colour word says, and its range and transfer read as not told.
TEST(VideoTypeFactsTest, FieldsAndColourInTheWordsInfoPrints) {
  const struct {
    const char* name;
    Block block;
    const char* fieldOrder;
    const char* matrix;
    const char* range;
    const char* transfer;
  } cases[] = {
      {"progressive, untagged",
       {},
       "progressive",
       "not told by the system's decoder",
       "not told by the system's decoder",
       "not told by the system's decoder"},
      {"top field first, BT.709 limited",
       {.interlace = AMINTERLACE_IsInterlaced | AMINTERLACE_Field1First, .control = Colour(2, 1, 5)},
       "interlaced, top field first",
       "BT.709",
       "limited (16-235)",
       "BT.709"},
      {"bottom field first, one a sample, BT.601 full",
       {.interlace = AMINTERLACE_IsInterlaced | AMINTERLACE_1FieldPerSample, .control = Colour(1, 2, 4)},
       "interlaced, bottom field first, one field per sample",
       "BT.601",
       "full (0-255)",
       "gamma 2.2"},
      {"field order without the interlaced flag",
       {.interlace = AMINTERLACE_Field1First},
       "progressive",
       "not told by the system's decoder",
       "not told by the system's decoder",
       "not told by the system's decoder"},
      {"colour words without the flag that they are there",
       {.control = AMCONTROL_USED | 2u << 12 | 1u << 15},
       "progressive",
       "not told by the system's decoder",
       "not told by the system's decoder",
       "not told by the system's decoder"},
      {"flag with nothing tagged",
       {.control = Colour(0, 0, 0)},
       "progressive",
       "not tagged",
       "not tagged",
       "not tagged"},
      {"SMPTE 240M, PQ",
       {.control = Colour(2, 3, 15)},
       "progressive",
       "SMPTE 240M",
       "limited (16-235)",
       "PQ (HDR)"},
      {"values past the known ones",
       {.control = Colour(5, 7, 20)},
       "progressive",
       "unknown matrix value 7",
       "unknown range value 5",
       "unknown transfer value 20"},
      {"first layout: the words are not there",
       {.formatType = FORMAT_VideoInfo, .interlace = AMINTERLACE_IsInterlaced, .control = Colour(2, 1, 5)},
       "not told by the system's decoder",
       "not told by the system's decoder",
       "not told by the system's decoder",
       "not told by the system's decoder"},
      {"RGB",
       {.subtype = MEDIASUBTYPE_RGB24, .control = Colour(1, 1, 7)},
       "progressive",
       "none (RGB)",
       "not told by the system's decoder",
       "not told by the system's decoder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes;
    const std::optional<VideoTypeFacts> facts = ReadVideoTypeFacts(TypeOf(c.block, &bytes));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->video.fieldOrder, c.fieldOrder);
    EXPECT_EQ(facts->video.matrix, c.matrix);
    EXPECT_EQ(facts->video.range, c.range);
    EXPECT_EQ(facts->video.transfer, c.transfer);
  }
}

// Each row spoils one thing in an otherwise valid type. The second row leaves exactly as many
// bytes as the first layout has, so a check against the smaller structure would wrongly let it
// through. The last height is -2147483648, whose positive doesn't fit in a LONG, so it has to be
// refused before its sign is dropped.
TEST(VideoTypeFactsTest, RefusesBlocksShorterThanTheirLayoutAndPicturesOfNoSize) {
  const struct {
    const char* name;
    Block block;
  } cases[] = {
      {"second layout a byte short", {.shortBy = 1}},
      // What a first-layout block holds, under the second layout's format type.
      {"second layout of the first layout's length",
       {.shortBy = sizeof(VIDEOINFOHEADER2) - sizeof(VIDEOINFOHEADER)}},
      {"first layout a byte short", {.formatType = FORMAT_VideoInfo, .shortBy = 1}},
      {"empty block", {.shortBy = sizeof(VIDEOINFOHEADER2)}},
      {"another format type", {.formatType = GUID_NULL}},
      {"no width", {.width = 0}},
      {"negative width", {.width = -720}},
      {"no height", {.height = 0}},
      {"height that has no positive", {.height = LONG(0x80000000u)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes;
    EXPECT_FALSE(ReadVideoTypeFacts(TypeOf(c.block, &bytes)));
  }
  std::vector<BYTE> bytes;
  // The type keeps its full cbFormat while the pointer is null, so a check of the length alone
  // would not catch it.
  AM_MEDIA_TYPE noBlock = TypeOf({}, &bytes);
  noBlock.pbFormat = nullptr;
  EXPECT_FALSE(ReadVideoTypeFacts(noBlock));
}

TEST(VideoTypeFactsTest, NamesSubtypesByTheirFourCcOrTheirName) {
  // The first field stored low byte first is 48 32 36 34 in hex, the letters H264.
  const GUID h264 = {0x34363248, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  EXPECT_EQ(MediaSubtypeName(MEDIASUBTYPE_YUY2), "YUY2");
  EXPECT_EQ(MediaSubtypeName(h264), "H264");
  EXPECT_EQ(MediaSubtypeName(MEDIASUBTYPE_RGB24), "RGB24");
  // A GUID that names no subtype comes out in full, in braces and upper case; a format type's GUID
  // serves as one here.
  EXPECT_EQ(MediaSubtypeName(FORMAT_VideoInfo2), "{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}");
}

}  // namespace
}  // namespace znsshot::graph
