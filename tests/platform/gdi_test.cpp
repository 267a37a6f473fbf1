// gdi_test.cpp: rectangle emptiness and the layout of the bitmap records.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/win32.h"

namespace {

// The bitmap file header is written to disk as it lies in memory, so its layout is the format.
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(offsetof(BITMAPFILEHEADER, bfSize) == 2);
static_assert(offsetof(BITMAPFILEHEADER, bfOffBits) == 10);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);
static_assert(sizeof(BITMAP) == 32);
static_assert(offsetof(BITMAP, bmPlanes) == 16);
static_assert(offsetof(BITMAP, bmBits) == 24);
static_assert(BI_RGB == 0);

TEST(IsRectEmpty, OnlyRectanglesWithAreaAreNotEmpty) {
  struct Case {
    RECT rect;
    BOOL empty;
  };
  for (const Case& c : {Case{{0, 0, 0, 0}, TRUE}, Case{{0, 0, 1, 1}, FALSE}, Case{{0, 0, 0, 5}, TRUE},
                        Case{{0, 0, 5, 0}, TRUE}, Case{{5, 0, 1, 10}, TRUE}, Case{{0, 10, 5, 2}, TRUE},
                        Case{{-10, -10, -5, -5}, FALSE}, Case{{0, 0, 640, 480}, FALSE}}) {
    EXPECT_EQ(IsRectEmpty(&c.rect) != FALSE, c.empty != FALSE)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }
  EXPECT_TRUE(IsRectEmpty(nullptr));
}

TEST(SetRect, FillsAndEmpties) {
  RECT rect;
  ASSERT_TRUE(SetRect(&rect, 1, 2, 30, 40));
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 40);
  EXPECT_FALSE(IsRectEmpty(&rect));
  ASSERT_TRUE(SetRectEmpty(&rect));
  EXPECT_TRUE(IsRectEmpty(&rect));
}

}  // namespace
