// picture_canvas_test.cpp: pictures pasted onto a canvas land where a reader sees them, upright,
// clipped at every edge, and the canvas is a picture record the writers take.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/image/picture_canvas.h"

namespace znsshot::image {
namespace {

constexpr Colour kBackground{7, 8, 9};

// A picture whose every pixel is told apart by its bytes: (x, y from the top, 200).
struct NumberedPicture {
  NumberedPicture(LONG width, LONG height) : pixels(static_cast<size_t>(width) * 3 * height) {
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        BYTE* pixel = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 3];  // bottom row first
        pixel[0] = static_cast<BYTE>(x);
        pixel[1] = static_cast<BYTE>(y);
        pixel[2] = 200;
      }
    }
    record = {0, width, height, width * 3, 1, 24, pixels.data()};
  }
  std::vector<BYTE> pixels;
  BITMAP record{};
};

bool Same(Colour a, Colour b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

// Every canvas pixel is the picture's pixel that a paste at (x, y) puts there, or the background.
void ExpectPasted(const PictureCanvas& canvas, LONG width, LONG height, LONG x, LONG y) {
  for (LONG cy = 0; cy < canvas.Height(); ++cy) {
    for (LONG cx = 0; cx < canvas.Width(); ++cx) {
      const bool inside = cx >= x && cy >= y && cx < int64_t{x} + width && cy < int64_t{y} + height;
      const Colour expected =
          inside ? Colour{static_cast<BYTE>(cx - x), static_cast<BYTE>(cy - y), 200} : kBackground;
      ASSERT_TRUE(Same(canvas.PixelAt(cx, cy), expected)) << "canvas pixel " << cx << ", " << cy;
    }
  }
}

TEST(PictureCanvas, PastesUprightAndClipsAtEveryEdge) {
  struct Case {
    const char* where;
    LONG x, y;
  };
  // A 5 x 4 picture on a 12 x 9 canvas.
  const Case cases[] = {
      {"inside", 3, 2},          {"at the top left", 0, 0}, {"at the bottom right", 7, 5},
      {"over the left", -2, 3},  {"over the top", 4, -3},   {"over the right", 10, 1},
      {"over the bottom", 2, 7}, {"over a corner", -4, -2}, {"over the far corner", 11, 8},
      {"left of it", -5, 2},     {"below it", 3, 9},        {"far off", INT32_MIN, INT32_MAX},
  };
  NumberedPicture picture(5, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    PictureCanvas canvas(12, 9, kBackground);
    ASSERT_TRUE(canvas.Paste(picture.record, c.x, c.y));
    ExpectPasted(canvas, 5, 4, c.x, c.y);
  }
}

TEST(PictureCanvas, PastesAPictureLargerThanItself) {
  NumberedPicture picture(20, 15);
  PictureCanvas canvas(6, 5, kBackground);
  ASSERT_TRUE(canvas.Paste(picture.record, -3, -4));
  ExpectPasted(canvas, 20, 15, -3, -4);
}

TEST(PictureCanvas, PastesRowsWithPaddingByTheirStride) {
  // Rows of 4 x 3 + 4 bytes: the padding is never drawn and moves each row's start.
  const LONG width = 4, height = 3, stride = width * 3 + 4;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * height, 0xEE);
  NumberedPicture tight(width, height);
  for (LONG row = 0; row < height; ++row) {
    std::copy_n(&tight.pixels[static_cast<size_t>(row) * width * 3], width * 3, &pixels[row * stride]);
  }
  const BITMAP padded{0, width, height, stride, 1, 24, pixels.data()};
  PictureCanvas canvas(8, 5, kBackground);
  ASSERT_TRUE(canvas.Paste(padded, 1, 1));
  ExpectPasted(canvas, width, height, 1, 1);
}

TEST(PictureCanvas, RefusesRecordsItCannotRead) {
  NumberedPicture picture(3, 3);
  BITMAP noPixels = picture.record, thirtyTwoBit = picture.record, shortRows = picture.record;
  noPixels.bmBits = nullptr;
  thirtyTwoBit.bmBitsPixel = 32;
  shortRows.bmWidthBytes = 8;
  for (const BITMAP& bad : {noPixels, thirtyTwoBit, shortRows}) {
    PictureCanvas canvas(4, 4, kBackground);
    EXPECT_FALSE(canvas.Paste(bad, 0, 0));
    ExpectPasted(canvas, 0, 0, 0, 0);  // untouched
  }
}

TEST(PictureCanvas, FillsAndDarkensOnlyTheRectangleOnTheCanvas) {
  PictureCanvas canvas(6, 4, Colour{100, 200, 40});
  canvas.FillRectangle(-2, 1, 4, 10, Colour{1, 2, 3});  // columns 0-1, rows 1-3
  canvas.DarkenRectangle(4, -1, 5, 2);                  // columns 4-5, row 0
  for (LONG y = 0; y < 4; ++y) {
    for (LONG x = 0; x < 6; ++x) {
      Colour expected{100, 200, 40};
      if (x < 2 && y >= 1) expected = {1, 2, 3};
      if (x >= 4 && y == 0) expected = {25, 50, 10};
      EXPECT_TRUE(Same(canvas.PixelAt(x, y), expected)) << x << ", " << y;
    }
  }
}

TEST(PictureCanvas, IsAPictureRecordBottomRowFirst) {
  PictureCanvas canvas(3, 2, kBackground);
  canvas.FillRectangle(0, 0, 3, 1, Colour{50, 60, 70});  // the top row
  const BITMAP& record = canvas.Picture();
  EXPECT_EQ(record.bmWidth, 3);
  EXPECT_EQ(record.bmHeight, 2);
  EXPECT_EQ(record.bmWidthBytes, 9);
  EXPECT_EQ(record.bmBitsPixel, 24);
  const auto* bytes = static_cast<const BYTE*>(record.bmBits);
  EXPECT_EQ(bytes[0], kBackground.blue);  // the bottom row comes first
  EXPECT_EQ(bytes[9], 50);
  EXPECT_EQ(bytes[10], 60);
  EXPECT_EQ(bytes[11], 70);
}

TEST(PictureCanvas, ASizeOfNothingIsEmpty) {
  NumberedPicture picture(2, 2);
  for (const auto& [width, height] : {std::pair<LONG, LONG>{0, 5}, {5, -1}, {INT32_MAX, 1}}) {
    PictureCanvas canvas(width, height);
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_EQ(canvas.Height(), 0);
    EXPECT_TRUE(canvas.Paste(picture.record, 0, 0));
  }
}

}  // namespace
}  // namespace znsshot::image
