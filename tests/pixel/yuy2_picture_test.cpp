// yuy2_picture_test.cpp: the picture of a YUY2 frame made in one pass against the two steps it
// replaces: the whole work buffer converted, then the picture made from it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel/picture_repack.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_picture.h"
#include "pixel_buffers.h"

namespace {

using Image = std::vector<uint8_t>;

struct Cell {
  LONG frameWidth, frameHeight, rows;  // rows: the source rows held
  LONG width, height;
};

// The work buffer the classic route fills: the held rows converted, the others black.
Image WorkBuffer(const Image& yuy2, const Cell& c, RowOrder order) {
  Image work(size_t(c.frameWidth) * c.frameHeight * 3, 0);
  if (c.rows > 0) {
    const size_t first = order == RowOrder::kReversed ? size_t(c.frameHeight - c.rows) : 0;
    EXPECT_EQ(
        ConvertYUY2ToBGR24(yuy2.data(), c.frameWidth, c.rows, order, work.data() + first * c.frameWidth * 3),
        S_OK);
  }
  return work;
}

// Steps of the grid's every way of summing: 1.5, 2, 2.67, 3, 4, 6 and 8 or more columns, one column
// (same width), enlargements; rows shared by neighbouring picture rows (steps below 4) and rows far
// apart (each picture row's own); frames of one row pair, and frames holding fewer rows than their
// height (the rest black, at the top or the bottom by the order).
const Cell kCells[] = {
    {2, 1, 1, 1, 1},       {2, 1, 1, 2, 1},      {2, 2, 2, 1, 1},       {4, 3, 3, 7, 5},
    {24, 18, 18, 16, 12},  {32, 24, 24, 16, 12}, {48, 36, 36, 18, 13},  {36, 27, 27, 12, 9},
    {64, 48, 48, 16, 12},  {96, 72, 72, 16, 12}, {160, 90, 90, 20, 11}, {200, 150, 150, 8, 6},
    {40, 30, 30, 40, 17},  {18, 12, 12, 37, 29}, {16, 8, 8, 64, 32},    {10, 300, 300, 5, 4},
    {10, 300, 300, 5, 37}, {12, 9, 5, 8, 6},     {12, 9, 0, 6, 4},      {30, 40, 17, 15, 20},
    {30, 40, 17, 30, 40},  {30, 40, 40, 30, 40}, {6, 4, 3, 6, 4},
};

TEST(YUY2PictureTest, IsThePictureOfTheWholeWorkBuffer) {
  for (const Cell& c : kCells) {
    const Image yuy2 = RandomBytes(size_t(c.frameWidth) * c.rows * 2, uint32_t(c.frameWidth * 131 + c.width));
    // Only the held rows are allocated: a read of a row the frame lacks leaves the allocation.
    EndPlacedBuffer source(yuy2.size(), 1);
    if (!yuy2.empty()) std::memcpy(source.data(), yuy2.data(), yuy2.size());
    for (RowOrder order : {RowOrder::kSame, RowOrder::kReversed}) {
      const Image work = WorkBuffer(yuy2, c, order);
      const YUY2Frame frame = {source.data(), c.frameWidth, c.frameHeight, c.rows, order};
      for (int bytes : {3, 4}) {
        Image expected(size_t(c.width) * c.height * bytes);
        EndPlacedBuffer picture(expected.size(), 3, 0xCD);
        if (bytes == 3) {
          ASSERT_EQ(
              MakeBGR24Picture(work.data(), c.frameWidth, c.frameHeight, expected.data(), c.width, c.height),
              S_OK);
          ASSERT_EQ(MakeBGR24PictureOfYUY2(frame, picture.data(), c.width, c.height), S_OK);
        } else {
          ASSERT_EQ(
              MakeARGBPicture(work.data(), c.frameWidth, c.frameHeight, expected.data(), c.width, c.height),
              S_OK);
          ASSERT_EQ(MakeARGBPictureOfYUY2(frame, picture.data(), c.width, c.height), S_OK);
        }
        EXPECT_EQ(picture.bytes(), expected)
            << c.frameWidth << "x" << c.frameHeight << " (" << c.rows << " rows) -> " << c.width << "x"
            << c.height << ", " << bytes << " bytes, "
            << (order == RowOrder::kReversed ? "reversed" : "same");
      }
    }
  }
}

TEST(YUY2PictureTest, RefusesBadArgumentsAndWritesNothing) {
  const Image yuy2 = RandomBytes(8 * 4 * 2, 7);
  struct Case {
    const uint8_t* pixels;
    LONG frameWidth, frameHeight, rows, width, height;
    bool nullPicture;
    HRESULT expected;
  } cases[] = {
      {nullptr, 8, 4, 4, 4, 2, false, E_POINTER},         {yuy2.data(), 8, 4, 4, 4, 2, true, E_POINTER},
      {yuy2.data(), 7, 4, 4, 4, 2, false, E_INVALIDARG},  {yuy2.data(), 8, 4, 5, 4, 2, false, E_INVALIDARG},
      {yuy2.data(), 8, 4, -1, 4, 2, false, E_INVALIDARG}, {yuy2.data(), 8, 0, 0, 4, 2, false, E_INVALIDARG},
      {yuy2.data(), 0, 4, 4, 4, 2, false, E_INVALIDARG},  {yuy2.data(), 8, 4, 4, 0, 2, false, E_INVALIDARG},
      {yuy2.data(), 8, 4, 4, 4, -2, false, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    const YUY2Frame frame = {c.pixels, c.frameWidth, c.frameHeight, c.rows, RowOrder::kReversed};
    Image picture(64, 0xCD);
    BYTE* out = c.nullPicture ? nullptr : picture.data();
    EXPECT_EQ(MakeBGR24PictureOfYUY2(frame, out, c.width, c.height), c.expected);
    EXPECT_EQ(MakeARGBPictureOfYUY2(frame, out, c.width, c.height), c.expected);
    EXPECT_EQ(picture, Image(64, 0xCD));
  }
}

}  // namespace
