// yuy2_picture_test.cpp: the picture of a YUY2 frame made in one pass against the two steps it
// replaces: the whole work buffer converted, then the picture made from it.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "pixel/picture_repack.h"
#include "pixel/pixel_variants.h"
#include "pixel/processor_features.h"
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
    {2, 1, 1, 1, 1},
    {2, 1, 1, 2, 1},
    {2, 2, 2, 1, 1},
    {4, 3, 3, 7, 5},
    {24, 18, 18, 16, 12},
    {32, 24, 24, 16, 12},
    {48, 36, 36, 18, 13},
    {36, 27, 27, 12, 9},
    {64, 48, 48, 16, 12},
    {96, 72, 72, 16, 12},
    {160, 90, 90, 20, 11},
    {200, 150, 150, 8, 6},
    {40, 30, 30, 40, 17},
    {18, 12, 12, 37, 29},
    {16, 8, 8, 64, 32},
    {10, 300, 300, 5, 4},
    {10, 300, 300, 5, 37},
    {12, 9, 5, 8, 6},
    {12, 9, 0, 6, 4},
    {30, 40, 17, 15, 20},
    {30, 40, 17, 30, 40},
    {30, 40, 40, 30, 40},
    {6, 4, 3, 6, 4},
    // Whole 2 x 2 and 4 x 4 blocks, with pixels past the block kernel's steps and short frames.
    {26, 10, 10, 13, 5},
    {36, 20, 13, 18, 10},
    {4, 4, 4, 2, 2},
    {44, 12, 7, 11, 3},
    {64, 16, 16, 16, 4},
    {8, 8, 3, 2, 2},
    // Whole blocks of 2, 4 or 8 columns over rows the grid samples unevenly, and a row step below 2.
    {32, 24, 24, 16, 9},
    {34, 30, 19, 17, 11},
    {16, 12, 12, 4, 2},
    {48, 50, 50, 12, 7},
    {12, 6, 6, 6, 4},
    {88, 30, 30, 11, 5},
    {40, 48, 20, 5, 6},
    // About 32 frame pixels or more per picture pixel: the grid's samples alone, also of short frames.
    {640, 480, 300, 37, 29},
    {512, 64, 64, 16, 3},
};

// On this processor's kernels and on the SSE2 ones, which take another route for whole blocks.
TEST(YUY2PictureTest, IsThePictureOfTheWholeWorkBuffer) {
  for (bool sse2Only : {false, true}) {
    std::optional<ProcessorFeaturesOverride> features;
    if (sse2Only) features.emplace(ProcessorFeatures{3, false});
    for (const Cell& c : kCells) {
      const Image yuy2 =
          RandomBytes(size_t(c.frameWidth) * c.rows * 2, uint32_t(c.frameWidth * 131 + c.width));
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
            ASSERT_EQ(MakeBGR24Picture(work.data(), c.frameWidth, c.frameHeight, expected.data(), c.width,
                                       c.height),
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
              << (order == RowOrder::kReversed ? "reversed" : "same") << (sse2Only ? ", SSE2 rows" : "");
        }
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

// Every block row against the weighted sums of ConvertYUY2ToBGR24's colours; rows of white (the
// largest sums) beside random ones, the grid's row weights, and pixel counts around the 16-pixel
// steps.
TEST(YUY2PictureTest, BlockRowsAverageTheExactColours) {
  struct Weights {
    int n;
    std::vector<BYTE> weights;
  };
  const Weights kWeights[] = {{2, {2, 2}}, {2, {1, 1, 2}},    {2, {3, 1}},    {2, {1, 1, 1, 1}},
                              {2, {4}},    {4, {1, 1, 1, 1}}, {4, {2, 1, 1}}, {4, {1, 3}},
                              {4, {4}},    {8, {1, 1, 1, 1}}, {8, {2, 2}},    {8, {1, 2, 1}}};
  for (const Weights& w : kWeights) {
    const int n = w.n, count = int(w.weights.size());
    for (size_t pixels : {1, 3, 4, 5, 7, 8, 9, 12, 17, 33}) {
      const size_t width = pixels * n;
      std::vector<Image> yuy2;
      for (int r = 0; r < count; ++r)
        yuy2.push_back(r == 1 ? Image(width * 2, 0xFF)
                              : RandomBytes(width * 2, uint32_t(r * 97 + pixels + n)));
      std::vector<Image> colours;
      for (const Image& row : yuy2) {
        colours.emplace_back(width * 3);
        ASSERT_EQ(ConvertYUY2ToBGR24(row.data(), LONG(width), 1, RowOrder::kSame, colours.back().data()),
                  S_OK);
      }
      Image expected(pixels * 3);
      for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
          int samples = 0;  // the box grid's 16
          for (int r = 0; r < count; ++r)
            for (int k = 0; k < 4; ++k) samples += w.weights[r] * colours[r][(i * n + k * n / 4) * 3 + c];
          expected[i * 3 + c] = uint8_t(samples / 16);
        }
      }
      // Each row at the end of its allocation: a read past the block's last pixel leaves it.
      std::vector<EndPlacedBuffer> placed;
      YUY2BlockRows rows = {};
      rows.count = count;
      for (int r = 0; r < count; ++r) {
        placed.emplace_back(yuy2[r].size(), 1);
        std::memcpy(placed.back().data(), yuy2[r].data(), yuy2[r].size());
        rows.weight[r] = w.weights[r];
      }
      for (int r = 0; r < count; ++r) rows.row[r] = placed[r].data();
      for (const auto& variant : AverageYUY2BlocksRowVariants()) {
        if (!variant.Supported()) continue;
        EndPlacedBuffer out(pixels * 3, 2, 0xCD);
        variant.function(rows, n, out.data(), pixels);
        EXPECT_EQ(out.bytes(), expected)
            << variant.name << ", n " << n << ", " << count << " rows, " << pixels << " pixels";
      }
    }
  }
}

}  // namespace
