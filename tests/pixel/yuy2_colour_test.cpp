// yuy2_colour_test.cpp: YUY2 of BT.709, SMPTE 240M and full range brought to BT.601 limited range,
// against the RGB converter's BT.601 limited values of the colours they were made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pixel/pixel_variants.h"
#include "pixel/yuy2_colour.h"

namespace {

struct Matrix {
  const char* name;
  double red, blue;  // luma weights
};
constexpr Matrix kBt601 = {"BT.601", 0.299, 0.114};
constexpr Matrix kBt709 = {"BT.709", 0.2126, 0.0722};
constexpr Matrix kSmpte240 = {"SMPTE 240M", 0.212, 0.087};

struct Rgb {
  int r, g, b;
};

BYTE Code(double value) {
  return static_cast<BYTE>(std::clamp<long>(std::lround(value), 0, 255));
}

// A pair of one colour as a decoder of that matrix and range gives it, from the standards' formulas.
void EncodePair(const Rgb& colour, const Matrix& matrix, bool fullRange, BYTE pair[4]) {
  const double r = colour.r / 255.0, g = colour.g / 255.0, b = colour.b / 255.0;
  const double y = matrix.red * r + (1 - matrix.red - matrix.blue) * g + matrix.blue * b;
  const double pb = (b - y) / (2 * (1 - matrix.blue)), pr = (r - y) / (2 * (1 - matrix.red));
  const double lumaScale = fullRange ? 255 : 219, lumaBlack = fullRange ? 0 : 16;
  const double chromaScale = fullRange ? 255 : 224;
  pair[0] = pair[2] = Code(lumaBlack + lumaScale * y);
  pair[1] = Code(128 + chromaScale * pb);
  pair[3] = Code(128 + chromaScale * pr);
}

TEST(Yuy2ColourTest, BringsEachMatrixAndRangeToTheFiltersOwnWithinTwoLevels) {
  const Rgb colours[] = {{255, 0, 0}, {0, 255, 0},     {0, 0, 255},    {0, 128, 128},  {60, 60, 60},
                         {0, 0, 0},   {255, 255, 255}, {200, 120, 40}, {30, 220, 180}, {128, 128, 128}};
  const struct {
    Matrix matrix;
    bool fullRange;
  } sources[] = {{kBt709, false}, {kBt709, true}, {kBt601, true}, {kSmpte240, false}};
  const auto rgbToYuy2 = ConvertRGB24ToYUY2RowVariants().front().function;
  for (const auto& source : sources) {
    const std::optional<Yuy2ColourChange> change =
        ColourChangeToBt601Limited(source.matrix.red, source.matrix.blue, source.fullRange);
    ASSERT_TRUE(change);
    for (const Rgb& colour : colours) {
      SCOPED_TRACE(testing::Message() << source.matrix.name << (source.fullRange ? " full" : " limited")
                                      << " (" << colour.r << ", " << colour.g << ", " << colour.b << ")");
      BYTE pair[4];
      EncodePair(colour, source.matrix, source.fullRange, pair);
      ChangeYuy2Colours(pair, 1, *change);
      const BYTE bgr[6] = {BYTE(colour.b), BYTE(colour.g), BYTE(colour.r),
                           BYTE(colour.b), BYTE(colour.g), BYTE(colour.r)};
      BYTE expected[4];
      rgbToYuy2(bgr, expected, 1);
      for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(pair[i] - expected[i]), 2) << "byte " << i;
    }
  }
}

TEST(Yuy2ColourTest, LeavesBt601LimitedAloneAndHoldsValuesToABytesRange) {
  EXPECT_FALSE(ColourChangeToBt601Limited(kBt601.red, kBt601.blue, false));
  // Full-range extremes land on the limited range's ends; a value past them does not wrap.
  const std::optional<Yuy2ColourChange> full = ColourChangeToBt601Limited(kBt601.red, kBt601.blue, true);
  ASSERT_TRUE(full);
  BYTE pairs[8] = {0, 0, 255, 255, 255, 128, 0, 128};
  ChangeYuy2Colours(pairs, 2, *full);
  EXPECT_EQ(pairs[0], 16);
  EXPECT_EQ(pairs[2], 235);
  EXPECT_EQ(pairs[4], 235);
  EXPECT_EQ(pairs[5], 128);
  EXPECT_EQ(pairs[6], 16);
  EXPECT_EQ(pairs[7], 128);
  EXPECT_LE(pairs[1], 16);   // chroma 0 of full range is limited chroma's floor, not 255
  EXPECT_GE(pairs[3], 239);  // and 255 its ceiling
  // BT.709 limited with extreme chroma: clamped, not wrapped past 255 or below 0.
  const std::optional<Yuy2ColourChange> hd = ColourChangeToBt601Limited(kBt709.red, kBt709.blue, false);
  ASSERT_TRUE(hd);
  BYTE extreme[4] = {255, 0, 255, 255};
  ChangeYuy2Colours(extreme, 1, *hd);
  EXPECT_EQ(extreme[0], 255);
  EXPECT_EQ(extreme[3], 255);
}

}  // namespace
