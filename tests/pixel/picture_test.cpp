// picture_test.cpp: repacking between 32-bit and 24-bit pixels, row orders, and the snapshot pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel/box_stretch.h"
#include "pixel/picture_repack.h"
#include "pixel/pixel_variants.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_to_argb.h"
#include "pixel_buffers.h"

namespace {

using Image = std::vector<uint8_t>;

// Pixel by pixel, as the operations are described.
Image NaivePack(const Image& argb, LONG width, LONG height, RowOrder order) {
  Image bgr;
  for (LONG r = 0; r < height; ++r) {
    const LONG source = order == RowOrder::kReversed ? height - 1 - r : r;
    for (LONG x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) bgr.push_back(argb[(size_t(source) * width + x) * 4 + c]);
  }
  return bgr;
}

Image NaiveWiden(const Image& bgr) {
  Image argb;
  for (size_t p = 0; p < bgr.size(); p += 3) argb.insert(argb.end(), {bgr[p], bgr[p + 1], bgr[p + 2], 0});
  return argb;
}

Image Copy(const uint8_t* p, size_t n) {
  return Image(p, p + n);
}

// Widths around the sixteen- and four-pixel steps and their in-row limit, each image at the end of
// its allocation.
TEST(RepackTest, PacksAndWidensEveryWidthInBothRowOrders) {
  for (LONG width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 22, 37, 64, 67}) {
    const LONG height = 3;
    const Image argb = RandomBytes(size_t(width) * height * 4, width);
    EndPlacedBuffer src(argb.size(), 1);
    std::memcpy(src.data(), argb.data(), argb.size());
    for (RowOrder order : {RowOrder::kSame, RowOrder::kReversed}) {
      EndPlacedBuffer dst(size_t(width) * height * 3, 3);
      ASSERT_EQ(RepackARGBToBGR24(src.data(), width, height, order, dst.data()), S_OK);
      EXPECT_EQ(dst.bytes(), NaivePack(argb, width, height, order)) << "width " << width;
    }
    const Image bgr = NaivePack(argb, width, height, RowOrder::kSame);
    EndPlacedBuffer widened(size_t(width) * height * 4, 2, 0xCD);
    ASSERT_EQ(WidenBGR24ToARGB(bgr.data(), width, height, widened.data()), S_OK);
    EXPECT_EQ(widened.bytes(), NaiveWiden(bgr)) << "width " << width;
  }
}

// RepackARGBToBGR24 takes the widest row packer the processor has; each is checked here on rows
// around its steps (8 pixels and 8 bytes short of the end for AVX2, 16 and 4 for SSE2), the
// destination ending at its allocation's end.
TEST(RepackTest, EveryRowPackerMatchesThePlainPack) {
  for (const auto& packer : PackARGBToBGR24RowVariants()) {
    if (!packer.Supported()) continue;
    for (LONG width : {1, 5, 8, 10, 11, 16, 19, 21, 27, 35, 64, 100}) {
      const Image argb = RandomBytes(size_t(width) * 4, width + 100);
      EndPlacedBuffer dst(size_t(width) * 3, 1);
      packer.function(argb.data(), dst.data(), width);
      EXPECT_EQ(dst.bytes(), NaivePack(argb, width, 1, RowOrder::kSame)) << packer.name << " width " << width;
    }
  }
}

TEST(RepackTest, ReversedPutsTheLastRowFirst) {
  const Image argb = {1, 2,  3,  4,  5,  6,  7,  8,  // row 0: two pixels
                      9, 10, 11, 12, 13, 14, 15, 16};
  Image bgr(12);
  ASSERT_EQ(RepackARGBToBGR24(argb.data(), 2, 2, RowOrder::kReversed, bgr.data()), S_OK);
  EXPECT_EQ(bgr, (Image{9, 10, 11, 13, 14, 15, 1, 2, 3, 5, 6, 7}));
}

TEST(RepackTest, ChecksArguments) {
  Image buffer(16, 0xCD);
  EXPECT_EQ(RepackARGBToBGR24(nullptr, 1, 1, RowOrder::kSame, buffer.data()), E_POINTER);
  EXPECT_EQ(RepackARGBToBGR24(buffer.data(), -1, 1, RowOrder::kSame, buffer.data()), E_INVALIDARG);
  EXPECT_EQ(WidenBGR24ToARGB(buffer.data(), 1, 1, nullptr), E_POINTER);
  EXPECT_EQ(WidenBGR24ToARGB(buffer.data(), 1, -2, buffer.data()), E_INVALIDARG);
  EXPECT_EQ(ConvertYUY2ToBGR24(buffer.data(), 3, 1, RowOrder::kSame, buffer.data()), E_INVALIDARG);
  EXPECT_EQ(buffer, Image(16, 0xCD));
}

// The direct path gives the bytes of the two passes: widths of the last-pairs path alone, of whole
// eight-pixel steps, and of both.
TEST(ConvertYUY2ToBGR24Test, EqualsConversionFollowedByRepack) {
  for (LONG width : {2, 6, 8, 1030}) {
    const LONG height = 4;
    const Image yuy2 = RandomBytes(size_t(width) * height * 2, width + 5);
    Image argb(size_t(width) * height * 4);
    ConvertYUY2ToARGB_Reference(yuy2.data(), width, height, width * 2, argb.data(), width, height, width * 4);
    for (RowOrder order : {RowOrder::kSame, RowOrder::kReversed}) {
      EndPlacedBuffer work(size_t(width) * height * 3);
      ASSERT_EQ(ConvertYUY2ToBGR24(yuy2.data(), width, height, order, work.data()), S_OK);
      EXPECT_EQ(work.bytes(), NaivePack(argb, width, height, order)) << "width " << width;
    }
  }
}

struct PictureSize {
  LONG width, height;
};

// A work buffer of 5 x 4: the pictures at its own size copy it; at other sizes they are
// BoxStretch32 of the widened work buffer (alpha 0), with or without the alpha byte. The 24-bit
// picture of width 3 has rows 9 bytes apart and nothing after its last row.
TEST(SnapshotPictureTest, CopiesAtTheWorkBufferSizeAndScalesOtherwise) {
  const LONG workWidth = 5, workHeight = 4;
  const Image work = RandomBytes(workWidth * workHeight * 3, 11);
  const Image widened = NaiveWiden(work);
  for (PictureSize size : {PictureSize{5, 4}, PictureSize{3, 2}, PictureSize{3, 7}, PictureSize{1, 1}}) {
    Image expected32(size_t(size.width) * size.height * 4);
    ASSERT_EQ(BoxStretch32(widened.data(), workWidth, workHeight, workWidth * 4, expected32.data(),
                           size.width, size.height),
              S_OK);
    Image expected24;
    for (size_t p = 0; p < expected32.size(); p += 4)
      expected24.insert(expected24.end(), &expected32[p], &expected32[p + 3]);

    EndPlacedBuffer picture24(size_t(size.width) * size.height * 3);
    EndPlacedBuffer picture32(size_t(size.width) * size.height * 4, 0, 0xCD);
    ASSERT_EQ(MakeBGR24Picture(work.data(), workWidth, workHeight, picture24.data(), size.width, size.height),
              S_OK);
    ASSERT_EQ(MakeARGBPicture(work.data(), workWidth, workHeight, picture32.data(), size.width, size.height),
              S_OK);
    EXPECT_EQ(picture24.bytes(), expected24) << size.width << "x" << size.height;
    EXPECT_EQ(picture32.bytes(), expected32) << size.width << "x" << size.height;
    for (size_t p = 3; p < picture32.size(); p += 4)
      ASSERT_EQ(picture32.data()[p], 0) << "alpha of pixel " << p / 4;
  }
  Image copy(work.size());
  ASSERT_EQ(MakeBGR24Picture(work.data(), workWidth, workHeight, copy.data(), workWidth, workHeight), S_OK);
  EXPECT_EQ(copy, work);
}

// The rows a picture reads are all it needs: with every other row of the work buffer spoiled the
// picture is the same, and at a step of 4 rows or more no more than 4 rows per picture row are read.
TEST(SnapshotPictureTest, ReadsOnlyTheRowsItSaysItReads) {
  struct Case {
    LONG workWidth, workHeight, width, height;
  };
  const Case kCases[] = {{6, 1080, 4, 120}, {6, 2160, 3, 180}, {5, 720, 5, 120}, {4, 17, 2, 4},
                         {4, 40, 2, 9},     {3, 9, 3, 9},      {7, 30, 3, 20},   {4, 3, 8, 9}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.workWidth << "x" << c.workHeight << " to " << c.width << "x"
                                      << c.height);
    const size_t rowBytes = size_t(c.workWidth) * 3;
    const Image work = RandomBytes(rowBytes * c.workHeight, c.workHeight);
    Image spoiled = work;
    LONG read = 0;
    for (LONG row = 0; row < c.workHeight; ++row) {
      if (PictureReadsWorkRow(c.workWidth, c.workHeight, c.width, c.height, row)) {
        ++read;
      } else {
        for (size_t b = 0; b < rowBytes; ++b) spoiled[row * rowBytes + b] ^= 0x5A;
      }
    }
    if (c.workHeight >= 4 * c.height) {
      EXPECT_LE(read, 4 * c.height);
    }
    Image expected(size_t(c.width) * c.height * 3), picture(expected.size());
    ASSERT_EQ(MakeBGR24Picture(work.data(), c.workWidth, c.workHeight, expected.data(), c.width, c.height), S_OK);
    ASSERT_EQ(MakeBGR24Picture(spoiled.data(), c.workWidth, c.workHeight, picture.data(), c.width, c.height),
              S_OK);
    EXPECT_EQ(picture, expected);
  }
}

// In both row orders and with fewer source rows than the work buffer has, exactly the rows the
// picture reads hold ConvertYUY2ToBGR24's bytes; the rest keep theirs.
TEST(SnapshotPictureTest, ConvertsTheRowsThePictureReadsAndNoOthers) {
  const LONG width = 6, height = 24;
  const Image yuy2 = RandomBytes(size_t(width) * height * 2, 5);
  struct Case {
    LONG rows, pictureWidth, pictureHeight;
  };
  for (RowOrder order : {RowOrder::kSame, RowOrder::kReversed}) {
    for (const Case& c : {Case{24, 3, 2}, Case{24, 6, 24}, Case{24, 2, 10}, Case{9, 3, 3}, Case{13, 1, 1}}) {
      SCOPED_TRACE(::testing::Message() << int(order) << ": " << c.rows << " rows to " << c.pictureWidth << "x"
                                        << c.pictureHeight);
      const size_t rowBytes = size_t(width) * 3;
      Image converted(rowBytes * c.rows);
      ASSERT_EQ(ConvertYUY2ToBGR24(yuy2.data(), width, c.rows, order, converted.data()), S_OK);
      Image expected(rowBytes * height, 0xAB);
      const size_t first = order == RowOrder::kReversed ? size_t(height - c.rows) : 0;
      for (LONG y = 0; y < c.rows; ++y) {
        if (PictureReadsWorkRow(width, height, c.pictureWidth, c.pictureHeight, LONG(first) + y))
          std::memcpy(&expected[(first + y) * rowBytes], &converted[y * rowBytes], rowBytes);
      }
      Image work(rowBytes * height, 0xAB);
      ASSERT_EQ(ConvertYUY2RowsThePictureReads(yuy2.data(), c.rows, order, work.data(), width, height,
                                               c.pictureWidth, c.pictureHeight),
                S_OK);
      EXPECT_EQ(work, expected);
    }
  }
}

TEST(SnapshotPictureTest, RejectsNullImagesAndEmptySizesBeforeWriting) {
  const Image work(12, 7);
  Image picture(48, 0xCD);
  EXPECT_EQ(MakeBGR24Picture(nullptr, 2, 2, picture.data(), 2, 2), E_POINTER);
  EXPECT_EQ(MakeARGBPicture(work.data(), 2, 2, nullptr, 2, 2), E_POINTER);
  EXPECT_EQ(MakeBGR24Picture(work.data(), 2, 2, picture.data(), 0, 2), E_INVALIDARG);
  EXPECT_EQ(MakeARGBPicture(work.data(), 2, 2, picture.data(), 2, -1), E_INVALIDARG);
  EXPECT_EQ(MakeBGR24Picture(work.data(), 0, 2, picture.data(), 2, 2), E_INVALIDARG);
  EXPECT_EQ(picture, Image(48, 0xCD));
}

TEST(SnapshotPictureTest, DescribesTheBGR24RecordWithUnroundedRows) {
  BYTE pixels[9 * 2];
  BITMAP bitmap = {};
  bitmap.bmBits = pixels;
  ASSERT_EQ(DescribeBGR24Picture(&bitmap, 3, 2, 1), S_OK);
  EXPECT_EQ((std::vector<LONG>{bitmap.bmType, bitmap.bmWidth, bitmap.bmHeight, bitmap.bmWidthBytes}),
            (std::vector<LONG>{0, 3, 2, 9}));
  EXPECT_EQ(bitmap.bmPlanes, 1);
  EXPECT_EQ(bitmap.bmBitsPixel, 24);
  EXPECT_EQ(bitmap.bmBits, pixels);

  BITMAP untouched = bitmap;
  EXPECT_EQ(DescribeBGR24Picture(&untouched, 0, 2, 1), E_INVALIDARG);
  EXPECT_EQ(DescribeBGR24Picture(&untouched, 0x7FFFFFFF / 3 + 1, 1, 1), E_INVALIDARG);
  EXPECT_EQ(untouched.bmWidth, 3);
  EXPECT_EQ(DescribeBGR24Picture(nullptr, 3, 2, 1), E_POINTER);
}

// A YUY2 frame whose top row is white and bottom row black: the work buffer in reversed order, and
// so the 24-bit picture, starts with the bottom row; the SnapShot3 order (kSame) with the top row.
TEST(SnapshotPictureTest, YUY2PictureStartsWithTheBottomRowWhenReversed) {
  const Image yuy2 = {235, 128, 235, 128, 16, 128, 16, 128};  // 2 x 2: white row, black row
  for (RowOrder order : {RowOrder::kReversed, RowOrder::kSame}) {
    Image work(12), picture(12);
    ASSERT_EQ(ConvertYUY2ToBGR24(yuy2.data(), 2, 2, order, work.data()), S_OK);
    ASSERT_EQ(MakeBGR24Picture(work.data(), 2, 2, picture.data(), 2, 2), S_OK);
    const Image white(6, 255), black(6, 0);
    EXPECT_EQ(Copy(picture.data(), 6), order == RowOrder::kReversed ? black : white);
    EXPECT_EQ(Copy(picture.data() + 6, 6), order == RowOrder::kReversed ? white : black);
  }
}

}  // namespace
