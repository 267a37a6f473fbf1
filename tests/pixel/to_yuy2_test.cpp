// to_yuy2_test.cpp: the conversions to YUY2: known colours against the published BT.601 values,
// every SIMD row against its reference, and the picture walk of each format (row order, plane order,
// chroma rows shared by two rows, refused sizes).
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "pixel/pixel_variants.h"
#include "pixel/to_yuy2.h"
#include "pixel_buffers.h"
#include "row_kernels.h"

namespace {

using namespace pixel_detail;

// Studio-range BT.601 values of the primaries, as Microsoft's YUV documentation computes them in
// integers: Y = ((66R + 129G + 25B + 128) >> 8) + 16, U and V likewise.
TEST(ToYuy2Test, RgbColoursGiveTheirBt601LimitedRangeValues) {
  const struct {
    BYTE r, g, b;
    BYTE y, u, v;
  } colours[] = {
      {0, 0, 0, 16, 128, 128},  {255, 255, 255, 235, 128, 128}, {255, 0, 0, 82, 90, 240},
      {0, 255, 0, 144, 54, 34}, {0, 0, 255, 41, 240, 110},      {128, 128, 128, 126, 128, 128},
  };
  for (const auto& colour : colours) {
    SCOPED_TRACE(testing::Message() << int(colour.r) << "," << int(colour.g) << "," << int(colour.b));
    const BYTE rgb24[6] = {colour.b, colour.g, colour.r, colour.b, colour.g, colour.r};
    const BYTE rgb32[8] = {colour.b, colour.g, colour.r, 7, colour.b, colour.g, colour.r, 200};
    const std::vector<BYTE> expected = {colour.y, colour.u, colour.y, colour.v};
    std::vector<BYTE> out(4);
    ConvertRGB24ToYUY2Row_Reference(rgb24, out.data(), 1);
    EXPECT_EQ(out, expected);
    ConvertRGB32ToYUY2Row_Reference(rgb32, out.data(), 1);
    EXPECT_EQ(out, expected) << "the fourth byte must not count";
  }
}

TEST(ToYuy2Test, APairTakesItsLumaFromEachPixelAndItsChromaFromTheirMean) {
  const BYTE blackThenWhite[6] = {0, 0, 0, 255, 255, 255};
  std::vector<BYTE> out(4);
  ConvertRGB24ToYUY2Row_Reference(blackThenWhite, out.data(), 1);
  // The mean of black and white is (128, 128, 128): grey, no colour.
  EXPECT_EQ(out, (std::vector<BYTE>{16, 128, 235, 128}));
  const BYTE redThenBlue[6] = {0, 0, 255, 255, 0, 0};
  ConvertRGB24ToYUY2Row_Reference(redThenBlue, out.data(), 1);
  // (128, 0, 128): U = (-38 * 128 + 112 * 128 + 32896) >> 8, V = (112 * 128 - 18 * 128 + 32896) >> 8.
  EXPECT_EQ(out, (std::vector<BYTE>{82, 165, 41, 175}));
}

TEST(ToYuy2Test, YuvRowsMoveTheirBytesIntoYuy2Order) {
  const BYTE uyvy[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<BYTE> out(8);
  RepackUYVYToYUY2Row_Reference(uyvy, out.data(), 2);
  EXPECT_EQ(out, (std::vector<BYTE>{2, 1, 4, 3, 6, 5, 8, 7}));
  const BYTE y[4] = {10, 11, 12, 13}, uv[4] = {20, 30, 21, 31}, u[2] = {40, 41}, v[2] = {50, 51};
  InterleaveNV12ToYUY2Row_Reference(y, uv, out.data(), 2);
  EXPECT_EQ(out, (std::vector<BYTE>{10, 20, 11, 30, 12, 21, 13, 31}));
  InterleavePlanarToYUY2Row_Reference(y, u, v, out.data(), 2);
  EXPECT_EQ(out, (std::vector<BYTE>{10, 40, 11, 50, 12, 41, 13, 51}));
}

// Every variant of each family against its table's first, the portable row: every pair count up to
// several steps and a tail, sources at odd addresses and placed at the end of their allocation, so
// that a step that reads or writes one byte too far is caught.
template <typename Function, typename Call>
void ExpectEveryVariantWritesTheReferenceBytes(std::span<const PixelVariant<Function>> variants, Call call) {
  ASSERT_EQ(variants.front().instructionSet, InstructionSet::kPortable);
  for (const PixelVariant<Function>& variant : variants.subspan(1)) {
    if (!variant.Supported()) continue;
    for (size_t pairs = 1; pairs <= 41; ++pairs) {
      SCOPED_TRACE(testing::Message() << variant.name << ", " << pairs << " pairs");
      EndPlacedBuffer expected(pairs * 4), actual(pairs * 4, 1);
      call(variants.front().function, pairs, expected.data());
      call(variant.function, pairs, actual.data());
      EXPECT_EQ(actual.bytes(), expected.bytes());
    }
  }
}

// The source planes of `pairs` pairs, random and each at the end of its own allocation.
struct RandomPlanes {
  explicit RandomPlanes(size_t pairs)
      : packed(pairs * 4, 1), luma(pairs * 2, 3), chroma(pairs * 2, 1), u(pairs, 1), v(pairs, 2) {
    const std::vector<uint8_t> random = RandomBytes(pairs * 8, static_cast<uint32_t>(pairs));
    std::memcpy(packed.data(), random.data(), pairs * 4);
    std::memcpy(luma.data(), random.data() + pairs * 4, pairs * 2);
    std::memcpy(chroma.data(), random.data() + pairs * 6, pairs * 2);
    std::memcpy(u.data(), random.data() + pairs, pairs);
    std::memcpy(v.data(), random.data() + pairs * 3, pairs);
  }
  EndPlacedBuffer packed, luma, chroma, u, v;
};

TEST(ToYuy2Test, EveryRowVariantWritesTheReferenceBytes) {
  ExpectEveryVariantWritesTheReferenceBytes(
      ConvertRGB32ToYUY2RowVariants(), [](auto row, size_t pairs, BYTE* out) {
        EndPlacedBuffer rgb32(pairs * 8, 1);
        const std::vector<uint8_t> random = RandomBytes(pairs * 8, static_cast<uint32_t>(pairs) + 99);
        std::memcpy(rgb32.data(), random.data(), random.size());
        row(rgb32.data(), out, pairs);
      });
  ExpectEveryVariantWritesTheReferenceBytes(RepackUYVYToYUY2RowVariants(),
                                            [](auto row, size_t pairs, BYTE* out) {
                                              RandomPlanes planes(pairs);
                                              row(planes.packed.data(), out, pairs);
                                            });
  ExpectEveryVariantWritesTheReferenceBytes(InterleaveNV12ToYUY2RowVariants(),
                                            [](auto row, size_t pairs, BYTE* out) {
                                              RandomPlanes planes(pairs);
                                              row(planes.luma.data(), planes.chroma.data(), out, pairs);
                                            });
  ExpectEveryVariantWritesTheReferenceBytes(
      InterleavePlanarToYUY2RowVariants(), [](auto row, size_t pairs, BYTE* out) {
        RandomPlanes planes(pairs);
        row(planes.luma.data(), planes.u.data(), planes.v.data(), out, pairs);
      });
  // BT.709 to BT.601 as the source changes it, and factors at the ends of a word, whose sums leave the
  // bytes' range both ways.
  for (const YuvMatrixChange& change : {YuvMatrixChange{1627, 3148, 16220, -1812, -1191, 16140},
                                        YuvMatrixChange{32767, -32768, -32768, 32767, 32767, 32767}}) {
    // One row alone, and the second of two that share the chroma (the first written aside).
    for (bool second : {false, true}) {
      ExpectEveryVariantWritesTheReferenceBytes(
          ChangePlanarMatrixToYUY2RowVariants(), [&change, second](auto row, size_t pairs, BYTE* out) {
            RandomPlanes planes(pairs);
            EndPlacedBuffer first(pairs * 4, 2);
            const PlanarRows rows = {planes.luma.data(),
                                     second ? planes.chroma.data() : nullptr,
                                     planes.u.data(),
                                     planes.v.data(),
                                     second ? first.data() : out,
                                     second ? out : nullptr};
            row(rows, pairs, change);
          });
    }
  }
}

// The SSE2 rows are the ones an x86-64 processor takes: a table that lost them would leave the
// comparison above with nothing to compare.
TEST(ToYuy2Test, TheRgb32AndYuvFamiliesHaveAnSse2Row) {
  EXPECT_EQ(FastestVariant(ConvertRGB32ToYUY2RowVariants(), {3, false}).name,
            std::string("ConvertRGB32ToYUY2Row_SSE2"));
  EXPECT_EQ(FastestVariant(RepackUYVYToYUY2RowVariants(), {3, false}).name,
            std::string("RepackUYVYToYUY2Row_SSE2"));
  EXPECT_EQ(FastestVariant(InterleaveNV12ToYUY2RowVariants(), {3, false}).name,
            std::string("InterleaveNV12ToYUY2Row_SSE2"));
  EXPECT_EQ(FastestVariant(InterleavePlanarToYUY2RowVariants(), {3, false}).name,
            std::string("InterleavePlanarToYUY2Row_SSE2"));
  EXPECT_EQ(FastestVariant(ChangePlanarMatrixToYUY2RowVariants(), {3, false}).name,
            std::string("ChangePlanarMatrixToYUY2Row_SSE2"));
}

// A 4 x 4 picture in each format whose bytes say where they come from, converted through the
// portable rows (a processor of level 0) and through this processor's.
class ToYuy2PictureTest : public testing::TestWithParam<bool> {
 protected:
  bool Convert(const Yuy2SourcePicture& source, DWORD width, DWORD height, BYTE* dst, LONG stride) {
    if (GetParam()) return ConvertToYUY2(source, width, height, dst, stride);
    ProcessorFeaturesOverride portable({0, false});
    return ConvertToYUY2(source, width, height, dst, stride);
  }
};

TEST_P(ToYuy2PictureTest, PlanarFormatsShareEachChromaRowBetweenTwoRowsInTheirPlaneOrder) {
  // Y = 10 * row + column; U = 100 + 10 * chroma row + pair, V = 200 + ...
  std::vector<BYTE> y(16), u(4), v(4), uv(8);
  for (int i = 0; i < 16; ++i) y[i] = BYTE(10 * (i / 4) + i % 4);
  for (int i = 0; i < 4; ++i) {
    u[i] = BYTE(100 + 10 * (i / 2) + i % 2);
    v[i] = BYTE(200 + 10 * (i / 2) + i % 2);
    uv[2 * i] = u[i];
    uv[2 * i + 1] = v[i];
  }
  std::vector<BYTE> expected(32);
  for (int row = 0; row < 4; ++row) {
    for (int pair = 0; pair < 2; ++pair) {
      BYTE* out = &expected[row * 8 + pair * 4];
      out[0] = y[row * 4 + pair * 2];
      out[1] = u[(row / 2) * 2 + pair];
      out[2] = y[row * 4 + pair * 2 + 1];
      out[3] = v[(row / 2) * 2 + pair];
    }
  }
  Yuy2SourcePicture i420{Yuy2Source::I420, {y.data(), u.data(), v.data()}, {4, 2, 2}};
  Yuy2SourcePicture yv12{Yuy2Source::YV12, {y.data(), v.data(), u.data()}, {4, 2, 2}};
  Yuy2SourcePicture nv12{Yuy2Source::NV12, {y.data(), uv.data()}, {4, 4}};
  for (const Yuy2SourcePicture* source : {&i420, &yv12, &nv12}) {
    SCOPED_TRACE(testing::Message() << "format " << int(source->format));
    EndPlacedBuffer out(32);
    ASSERT_TRUE(Convert(*source, 4, 4, out.data(), 8));
    EXPECT_EQ(out.bytes(), expected);
  }
}

TEST_P(ToYuy2PictureTest, ANegativeStrideWalksABottomUpPictureTopRowFirst) {
  // Two rows of two grey pixels, stored bottom row (grey 255) first: top row (grey 0) comes out first.
  const BYTE stored[2][8] = {{255, 255, 255, 255, 255, 255, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
  Yuy2SourcePicture rgb24{Yuy2Source::RGB24, {stored[1]}, {-8}};
  std::vector<BYTE> out(8);
  ASSERT_TRUE(Convert(rgb24, 2, 2, out.data(), 4));
  EXPECT_EQ(out, (std::vector<BYTE>{16, 128, 16, 128, 235, 128, 235, 128}));
}

TEST_P(ToYuy2PictureTest, RefusesSizesItCannotConvertAndWritesNothing) {
  std::vector<BYTE> plane(64, 1);
  Yuy2SourcePicture packed{Yuy2Source::UYVY, {plane.data()}, {8}};
  Yuy2SourcePicture nv12{Yuy2Source::NV12, {plane.data(), plane.data() + 16}, {4, 4}};
  Yuy2SourcePicture missing{Yuy2Source::I420, {plane.data(), plane.data(), nullptr}, {4, 2, 2}};
  const struct {
    const char* what;
    const Yuy2SourcePicture* source;
    DWORD width, height;
    bool converts;
  } cases[] = {
      {"odd width", &packed, 3, 2, false},        {"zero width", &packed, 0, 2, false},
      {"zero height", &packed, 4, 0, false},      {"odd height of a packed format", &packed, 2, 3, true},
      {"odd height of NV12", &nv12, 4, 3, false}, {"a missing plane", &missing, 4, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> out(64, 0xEE);
    EXPECT_EQ(Convert(*c.source, c.width, c.height, out.data(), 8), c.converts);
    if (!c.converts) {
      EXPECT_EQ(out, std::vector<BYTE>(64, 0xEE));
    }
  }
  EXPECT_FALSE(Convert(packed, 2, 2, nullptr, 8));
}

INSTANTIATE_TEST_SUITE_P(Rows, ToYuy2PictureTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ThisProcessor" : "Reference";
                         });

}  // namespace
