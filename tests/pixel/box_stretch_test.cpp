// box_stretch_test.cpp: the box-average scaler on worked grids, alpha, arguments and random images.
#include "pixel/box_stretch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel/picture_repack.h"
#include "pixel_buffers.h"
#include "support/box_average_model.h"

namespace {

using Image = std::vector<uint8_t>;

// The 16-sample grid as written, on 32-bit pixels; alpha is the first sample's.
Image NaiveBoxStretch32(const Image& src, LONG srcWidth, LONG srcHeight, LONG srcStride, LONG dstWidth,
                        LONG dstHeight) {
  const znsshot::test::BoxAxis columns(srcWidth, dstWidth);
  const znsshot::test::BoxAxis rows(srcHeight, dstHeight);
  auto pixel = [&](int64_t x, int64_t y) { return &src[static_cast<size_t>(y * srcStride + x * 4)]; };
  Image dst;
  for (LONG j = 0; j < dstHeight; ++j) {
    for (LONG i = 0; i < dstWidth; ++i) {
      for (int c = 0; c < 3; ++c) dst.push_back(znsshot::test::BoxAverage(columns, rows, i, j, c, pixel));
      dst.push_back(pixel(columns.Sample(i, 0), rows.Sample(j, 0))[3]);
    }
  }
  return dst;
}

Image Stretch32(const Image& src, LONG srcWidth, LONG srcHeight, LONG dstWidth, LONG dstHeight) {
  EndPlacedBuffer source(src.size());
  std::memcpy(source.data(), src.data(), src.size());
  EndPlacedBuffer dst(size_t(dstWidth) * dstHeight * 4);
  EXPECT_EQ(BoxStretch32(source.data(), srcWidth, srcHeight, srcWidth * 4, dst.data(), dstWidth, dstHeight),
            S_OK);
  return dst.bytes();
}

// Pixels as B, G, R, A quadruples.
Image Pixels(std::initializer_list<std::initializer_list<int>> pixels) {
  Image bytes;
  for (const auto& p : pixels)
    for (int b : p) bytes.push_back(static_cast<uint8_t>(b));
  return bytes;
}

// Source column (or row) 0 is pure blue, 1 pure green, 2 pure red, 3 black, so each colour of a
// result counts how often the grid picked that column: 4 picks of 4 give 255, 3 give 191, 2 give
// 127, 1 gives 63. Alpha tells which source pixel was the first sample.
const Image kFourColours = Pixels({{255, 0, 0, 10}, {0, 255, 0, 11}, {0, 0, 255, 12}, {0, 0, 0, 13}});

struct GridCase {
  const char* what;
  LONG sources;  // the first `sources` pixels of kFourColours
  LONG destinations;
  Image expected;
};

const GridCase kGrids[] = {
    {"3 to 2: columns 0,0,0,1 then 1,1,2,2", 3, 2, Pixels({{191, 63, 0, 10}, {0, 127, 127, 11}})},
    {"4 to 1: columns 0,1,2,3", 4, 1, Pixels({{63, 63, 63, 10}})},
    {"2 to 3: columns 0,0,0,0 then 0,0,0,1 then 1,1,1,1", 2, 3,
     Pixels({{255, 0, 0, 10}, {191, 63, 0, 10}, {0, 255, 0, 11}})},
    {"3 to 3: an exact copy", 3, 3, Pixels({{255, 0, 0, 10}, {0, 255, 0, 11}, {0, 0, 255, 12}})},
};

TEST(BoxStretch32Test, PicksTheWorkedColumnsAndRows) {
  for (const GridCase& c : kGrids) {
    const Image line(kFourColours.begin(), kFourColours.begin() + c.sources * 4);
    EXPECT_EQ(Stretch32(line, c.sources, 1, c.destinations, 1), c.expected) << "columns " << c.what;
    EXPECT_EQ(Stretch32(line, 1, c.sources, 1, c.destinations), c.expected) << "rows " << c.what;
  }
}

TEST(BoxStretch32Test, ReducesFourByFourToTheTruncatedMean) {
  const Image src = RandomBytes(4 * 4 * 4, 7);
  int sums[3] = {};
  for (int p = 0; p < 16; ++p)
    for (int c = 0; c < 3; ++c) sums[c] += src[p * 4 + c];
  EXPECT_EQ(Stretch32(src, 4, 4, 1, 1),
            (Image{uint8_t(sums[0] / 16), uint8_t(sums[1] / 16), uint8_t(sums[2] / 16), src[3]}));
}

TEST(BoxStretch32Test, WorkedExamples) {
  // Blue 0, 64, 128 to two pixels: (3 x 0 + 64) x 4 / 16 and (2 x 64 + 2 x 128) x 4 / 16.
  EXPECT_EQ(Stretch32(Pixels({{0, 0, 0, 0}, {64, 0, 0, 0}, {128, 0, 0, 0}}), 3, 1, 2, 1),
            Pixels({{16, 0, 0, 0}, {96, 0, 0, 0}}));
  // One pixel enlarged to 2 x 2: four copies, alpha included.
  EXPECT_EQ(Stretch32(Pixels({{1, 2, 3, 4}}), 1, 1, 2, 2),
            Pixels({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}));
  // Alpha is the first sample's, never an average.
  EXPECT_EQ(Stretch32(Pixels({{0, 0, 0, 200}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}), 2, 2, 1, 1),
            Pixels({{0, 0, 0, 200}}));
}

// A negative stride walks the rows upwards from the given start: the copy at equal size flips.
TEST(BoxStretch32Test, NegativeStrideWalksBottomUp) {
  const Image src = Pixels({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});  // 2 x 2
  Image dst(16);
  ASSERT_EQ(BoxStretch32(src.data() + 8, 2, 2, -8, dst.data(), 2, 2), S_OK);
  EXPECT_EQ(dst, Pixels({{9, 10, 11, 12}, {13, 14, 15, 16}, {1, 2, 3, 4}, {5, 6, 7, 8}}));
}

TEST(BoxStretch32Test, RejectsArgumentsWithoutWriting) {
  struct ArgumentCase {
    bool nullSrc, nullDst;
    LONG srcWidth, srcHeight, srcStride, dstWidth, dstHeight;
    HRESULT expected;
  };
  const ArgumentCase kCases[] = {
      {true, false, 2, 2, 8, 1, 1, E_POINTER},     {false, true, 2, 2, 8, 1, 1, E_POINTER},
      {false, false, 2, 2, 8, 0, 1, E_INVALIDARG}, {false, false, 2, 2, 8, 1, 0, E_INVALIDARG},
      {false, false, 0, 2, 8, 1, 1, E_INVALIDARG}, {false, false, 2, -1, 8, 1, 1, E_INVALIDARG},
      {false, false, 2, 2, 7, 1, 1, E_INVALIDARG}, {false, false, 2, 2, -7, 1, 1, E_INVALIDARG},
  };
  const Image src = RandomBytes(16, 8);
  for (const ArgumentCase& c : kCases) {
    Image dst(16, 0xCD);
    EXPECT_EQ(BoxStretch32(c.nullSrc ? nullptr : src.data(), c.srcWidth, c.srcHeight, c.srcStride,
                           c.nullDst ? nullptr : dst.data(), c.dstWidth, c.dstHeight),
              c.expected);
    EXPECT_EQ(dst, Image(16, 0xCD));
  }
}

struct SizeCase {
  LONG srcWidth, srcHeight, dstWidth, dstHeight;
};

// Random images against the naive grid: reductions below and beyond 4 (and beyond the 8 where the
// scaler changes its way of summing), whole-number steps 3 to 7 with odd widths (the scaler's fixed
// sample patterns), enlargements, padded source rows, and sources of 32768 pixels or more, whose
// 16.16 step needs more than 32 bits. Steps of exactly one column (a 70001-pixel row to 70000 has
// one too), 1.5, two and three columns (across blocks of column sums too) have their own sums, pictures wider than 8 from steps of 8 or more are
// made two pixels at a time after the first, and rows that repeat the row before them are copied.
// Enlarged columns come from the columns' averages, repeated at whole-number factors (2, 4, 8, also
// across blocks of column sums) and mixed with two-column sums at other factors (67 to 156 puts
// pixel 118's last sample exactly on the next column).
TEST(BoxStretch32Test, MatchesTheNaiveGridOnRandomImages) {
  std::vector<SizeCase> cases = {
      {1920, 8, 320, 2},  {640, 9, 160, 3},     {100, 3, 7, 5},       {5, 5, 13, 11},
      {3000, 2, 2999, 3}, {40000, 3, 1000, 2},  {40000, 2, 33000, 1}, {32768, 1, 3, 1},
      {2, 40000, 1, 7},   {1, 32769, 2, 32769}, {21, 4, 7, 1},        {28, 5, 7, 2},
      {55, 6, 11, 2},     {30, 9, 5, 3},        {49, 4, 7, 3},        {40000, 2, 8000, 1},
      {37, 9, 37, 4},     {5, 3, 5, 13},        {70001, 2, 70000, 1}, {22, 4, 11, 2},
      {21, 5, 10, 3},     {2, 2, 1, 1},         {80, 8, 10, 2},       {81, 8, 9, 1},
      {17, 1, 2, 1},      {7, 2, 3, 9},         {5, 3, 10, 7},        {3, 2, 12, 5},
      {6, 2, 48, 1},      {5000, 1, 20000, 1},  {7, 2, 13, 3},        {1, 1, 8, 2},
      {67, 1, 156, 2},    {9, 3, 6, 2},         {3000, 2, 2000, 3},   {3, 1, 2, 1},
      {9, 3, 3, 1},       {33, 2, 11, 2},       {6000, 1, 2000, 1},
  };
  std::mt19937 generator(9);
  for (int n = 0; n < 40; ++n) {
    std::uniform_int_distribution<LONG> size(1, 90);
    cases.push_back({size(generator), size(generator), size(generator), size(generator)});
  }
  for (const SizeCase& c : cases) {
    const LONG stride = c.srcWidth * 4 + 8;
    const Image src =
        RandomBytes(size_t(stride) * (c.srcHeight - 1) + c.srcWidth * 4, c.srcWidth * 31 + c.srcHeight);
    EndPlacedBuffer source(src.size());
    std::memcpy(source.data(), src.data(), src.size());
    EndPlacedBuffer dst(size_t(c.dstWidth) * c.dstHeight * 4);
    ASSERT_EQ(
        BoxStretch32(source.data(), c.srcWidth, c.srcHeight, stride, dst.data(), c.dstWidth, c.dstHeight),
        S_OK);
    EXPECT_EQ(dst.bytes(), NaiveBoxStretch32(src, c.srcWidth, c.srcHeight, stride, c.dstWidth, c.dstHeight))
        << c.srcWidth << "x" << c.srcHeight << " to " << c.dstWidth << "x" << c.dstHeight;
  }
}

// The 24-bit forms give BoxStretch32's bytes for the widened image (alpha 0), without the alpha for
// the 24-bit destination.
TEST(BoxStretchBGR24Test, EqualsBoxStretch32OfTheWidenedImage) {
  // The wide ones split each row into blocks of column sums.
  const SizeCase kCases[] = {{1920, 6, 320, 2}, {55, 4, 11, 3},    {30, 3, 5, 2},     {7, 5, 3, 2},
                             {3, 2, 7, 5},      {200, 3, 11, 1},   {41, 1, 41, 1},    {3840, 4, 1920, 2},
                             {3000, 2, 2999, 3}, {9001, 3, 2000, 1}, {40000, 2, 33000, 1},
                             // Steps of 8 and more pick samples one by one, up to the row's last pixel.
                             {8, 4, 1, 1},      {1280, 4, 160, 1}, {3840, 5, 320, 2}, {999, 4, 13, 1},
                             // One column, 1.5 columns, two columns, rows repeated.
                             {9, 4, 6, 3},      {3000, 2, 2000, 1}, {3, 2, 2, 1},
                             {30, 3, 10, 1},    {6000, 2, 2000, 1}, {3, 1, 1, 1},
                             {37, 9, 37, 4},    {70001, 2, 70000, 1}, {22, 4, 11, 2}, {21, 5, 10, 3},
                             {81, 8, 9, 1},     {7, 2, 3, 9},
                             // Enlargements: whole-number factors, across blocks, and others.
                             {5, 3, 10, 7},     {3, 2, 12, 5},     {5000, 1, 20000, 1}, {7, 2, 13, 3},
                             {1, 1, 8, 2},      {67, 1, 156, 2}};
  for (const SizeCase& c : kCases) {
    const Image bgr = RandomBytes(size_t(c.srcWidth) * c.srcHeight * 3, c.srcWidth + c.dstWidth);
    EndPlacedBuffer source(bgr.size());
    std::memcpy(source.data(), bgr.data(), bgr.size());
    Image widened(size_t(c.srcWidth) * c.srcHeight * 4);
    ASSERT_EQ(WidenBGR24ToARGB(bgr.data(), c.srcWidth, c.srcHeight, widened.data()), S_OK);
    const Image expected32 = Stretch32(widened, c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight);
    Image expected24;
    for (size_t p = 0; p < expected32.size(); p += 4)
      expected24.insert(expected24.end(), &expected32[p], &expected32[p + 3]);

    EndPlacedBuffer dst32(expected32.size()), dst24(expected24.size());
    ASSERT_EQ(BoxStretchBGR24ToARGB(source.data(), c.srcWidth, c.srcHeight, c.srcWidth * 3, dst32.data(),
                                      c.dstWidth, c.dstHeight),
              S_OK);
    ASSERT_EQ(BoxStretchBGR24(source.data(), c.srcWidth, c.srcHeight, c.srcWidth * 3, dst24.data(),
                              c.dstWidth, c.dstHeight),
              S_OK);
    EXPECT_EQ(dst32.bytes(), expected32) << c.srcWidth << "x" << c.srcHeight;
    EXPECT_EQ(dst24.bytes(), expected24) << c.srcWidth << "x" << c.srcHeight;
  }
}

}  // namespace
