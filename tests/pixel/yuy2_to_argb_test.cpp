// yuy2_to_argb_test.cpp: every conversion variant against known colours and, byte for byte, the reference.
#include "pixel/yuy2_to_argb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pixel/picture_repack.h"
#include "pixel/pixel_variants.h"
#include "pixel_buffers.h"

using Variant = PixelVariant<PFN_CONVERT_YUY2_TO_ARGB>;

void PrintTo(const Variant& variant, std::ostream* os) {
  *os << variant.name;
}

namespace {

std::string VariantName(const testing::TestParamInfo<Variant>& info) {
  return info.param.name;
}

// Converts a tightly packed frame.
void Convert(PFN_CONVERT_YUY2_TO_ARGB convert, const uint8_t* src, DWORD width, DWORD height, uint8_t* dst) {
  convert(src, width, height, static_cast<LONG>(width * 2), dst, width, height, static_cast<LONG>(width * 4));
}

class ConversionTest : public testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    if (!GetParam().Supported()) GTEST_SKIP() << GetParam().name << " does not run on this processor";
  }
};

struct ColourCase {
  int y, u, v;
  int blue, green, red;
};

const ColourCase kColours[] = {
    {16, 128, 128, 0, 0, 0},        {235, 128, 128, 255, 255, 255}, {0, 128, 128, 0, 0, 0},
    {255, 128, 128, 255, 255, 255}, {128, 128, 128, 130, 130, 130}, {126, 128, 128, 128, 128, 128},
    {17, 128, 128, 1, 1, 1},        {128, 64, 192, 1, 103, 233},    {81, 90, 240, 0, 0, 254},
    {145, 54, 34, 1, 255, 0},       {41, 240, 110, 255, 0, 0},
};

// Each colour fills every pair of a row, so it passes every lane of the wide steps and the last-pair
// path: width 2 is a single pair, width 22 is eight-pixel steps plus three pairs.
TEST_P(ConversionTest, GivesTheBT601StudioRangeColoursInEveryPosition) {
  for (DWORD width : {2u, 4u, 6u, 22u}) {
    for (const ColourCase& c : kColours) {
      EndPlacedBuffer src(width * 2);
      for (DWORD pair = 0; pair < width / 2; ++pair) {
        const uint8_t bytes[4] = {uint8_t(c.y), uint8_t(c.u), uint8_t(c.y), uint8_t(c.v)};
        std::memcpy(src.data() + pair * 4, bytes, 4);
      }
      EndPlacedBuffer dst(width * 4);
      Convert(GetParam().function, src.data(), width, 1, dst.data());
      for (DWORD x = 0; x < width; ++x) {
        const uint8_t* p = dst.data() + x * 4;
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{c.blue, c.green, c.red, 255}))
            << "Y " << c.y << " U " << c.u << " V " << c.v << " width " << width << " pixel " << x;
      }
    }
  }
}

// Sizes that must leave the destination untouched.
TEST_P(ConversionTest, WritesNothingWhenTheSizeGuardRejects) {
  struct GuardCase {
    DWORD srcWidth, srcHeight, dstWidth, dstHeight;
  };
  const GuardCase kCases[] = {
      {4, 2, 6, 2},  // widths differ
      {4, 2, 4, 3},  // heights differ
      {4, 0, 4, 0},  // height 0
      {0, 2, 0, 2},  // width 0
      {1, 2, 1, 2},  // a single pixel has no pair
  };
  const std::vector<uint8_t> src = RandomBytes(64, 1);
  for (const GuardCase& c : kCases) {
    std::vector<uint8_t> dst(256, 0xCD);
    GetParam().function(src.data(), c.srcWidth, c.srcHeight, 8, dst.data(), c.dstWidth, c.dstHeight, 24);
    EXPECT_EQ(dst, std::vector<uint8_t>(256, 0xCD))
        << c.srcWidth << "x" << c.srcHeight << " to " << c.dstWidth << "x" << c.dstHeight;
  }
}

// Padded rows: the destination padding keeps its bytes, the source padding has no effect, and
// unaligned starts change nothing.
TEST_P(ConversionTest, KeepsPaddingAndIgnoresSourcePaddingAtAnyAlignment) {
  const DWORD width = 14, height = 5;
  const LONG srcStride = width * 2 + 6, dstStride = width * 4 + 12;
  const std::vector<uint8_t> tight = RandomBytes(width * 2 * height, 2);
  std::vector<uint8_t> expected(width * 4 * height);
  Convert(ConvertYUY2ToARGB_Reference, tight.data(), width, height, expected.data());

  for (size_t misalign : {0u, 1u, 3u}) {
    EndPlacedBuffer src(srcStride * (height - 1) + width * 2, misalign);
    const std::vector<uint8_t> noise = RandomBytes(src.size(), 3 + misalign);
    std::memcpy(src.data(), noise.data(), noise.size());
    for (DWORD row = 0; row < height; ++row) {
      std::memcpy(src.data() + row * srcStride, tight.data() + row * width * 2, width * 2);
    }
    EndPlacedBuffer dst(dstStride * (height - 1) + width * 4, misalign, 0xCD);
    GetParam().function(src.data(), width, height, srcStride, dst.data(), width, height, dstStride);

    for (DWORD row = 0; row < height; ++row) {
      const uint8_t* line = dst.data() + row * dstStride;
      EXPECT_EQ(0, std::memcmp(line, expected.data() + row * width * 4, width * 4)) << "row " << row;
      if (row + 1 < height) {
        EXPECT_EQ(std::vector<uint8_t>(line + width * 4, line + dstStride), std::vector<uint8_t>(12, 0xCD));
      }
    }
  }
}

// An odd width converts the pairs inside the row and leaves the last pixel alone; the rows are
// exactly 2 x width source bytes, the last one ending at its allocation's end.
TEST_P(ConversionTest, OddWidthStaysInsideTheRows) {
  const DWORD width = 7, height = 3;
  const std::vector<uint8_t> src = RandomBytes(width * 2 * height, 4);
  EndPlacedBuffer exactSrc(src.size());
  std::memcpy(exactSrc.data(), src.data(), src.size());
  EndPlacedBuffer dst(width * 4 * height, 0, 0xCD);
  Convert(GetParam().function, exactSrc.data(), width, height, dst.data());

  for (DWORD row = 0; row < height; ++row) {
    std::vector<uint8_t> pairs(6 * 4);
    ConvertYUY2ToARGB_Reference(src.data() + row * width * 2, 6, 1, 12, pairs.data(), 6, 1, 24);
    const uint8_t* line = dst.data() + row * width * 4;
    EXPECT_EQ(std::vector<uint8_t>(line, line + 24), pairs) << "row " << row;
    EXPECT_EQ(std::vector<uint8_t>(line + 24, line + 28), std::vector<uint8_t>(4, 0xCD)) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(AllVariants, ConversionTest, testing::ValuesIn(YUY2ToARGBVariants()), VariantName);

// Every (Y, U, V) through every variant and the direct 24-bit path, compared with the reference. Pair p
// carries Y0 = p mod 256, Y1 = 255 - Y0, U = (p / 256) mod 256, V = p / 65536, so each pixel of a pair meets
// all 2^24 combinations. A block holds the 65536 pairs of one V, laid out in rows of the width under test
// (the last row wraps around to the block's first pairs); threads take the blocks in turn.
class ExhaustiveTest : public testing::TestWithParam<DWORD> {};

std::vector<uint8_t> BlockOfPairs(uint32_t v, DWORD width, DWORD rows) {
  const size_t pairsPerRow = width / 2;
  std::vector<uint8_t> src(pairsPerRow * rows * 4);
  for (size_t q = 0; q < pairsPerRow * rows; ++q) {
    const uint32_t p = (v << 16) | static_cast<uint32_t>(q % 65536);
    const uint8_t y0 = static_cast<uint8_t>(p);
    const uint8_t bytes[4] = {y0, static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(255 - y0), uint8_t(v)};
    std::memcpy(src.data() + q * 4, bytes, 4);
  }
  return src;
}

// The direct 24-bit paths: the entry point (with the row the processor features choose) and, for a
// tightly packed frame top row first, each supported row of the table.
struct Bgr24Path {
  std::string name;
  std::function<void(const uint8_t* src, DWORD width, DWORD height, uint8_t* dst)> convert;
};

std::vector<Bgr24Path> Bgr24Paths() {
  std::vector<Bgr24Path> paths = {
      {"ConvertYUY2ToBGR24", [](const uint8_t* src, DWORD width, DWORD height, uint8_t* dst) {
         ConvertYUY2ToBGR24(src, static_cast<LONG>(width), static_cast<LONG>(height), RowOrder::kSame, dst);
       }}};
  for (const auto& row : ConvertYUY2ToBGR24RowVariants()) {
    if (!row.Supported()) continue;
    paths.push_back(
        {row.name, [convertRow = row.function](const uint8_t* src, DWORD width, DWORD height, uint8_t* dst) {
           for (DWORD r = 0; r < height; ++r) convertRow(src + r * width * 2, dst + r * width * 3, width / 2);
         }});
  }
  return paths;
}

TEST_P(ExhaustiveTest, EveryVariantMatchesTheReferenceForAllColours) {
  const DWORD width = GetParam();
  const DWORD rows = static_cast<DWORD>((65536 + width / 2 - 1) / (width / 2));
  std::atomic<uint32_t> nextBlock{0};
  std::mutex failuresLock;
  std::vector<std::string> failures;  // collected by the workers, asserted on this thread
  const std::vector<Bgr24Path> bgr24Paths = Bgr24Paths();
  auto worker = [&] {
    std::vector<uint8_t> expected(width * 4 * rows), actual(width * 4 * rows), bgr(width * 3 * rows);
    for (uint32_t v; (v = nextBlock++) < 256;) {
      const std::vector<uint8_t> src = BlockOfPairs(v, width, rows);
      Convert(ConvertYUY2ToARGB_Reference, src.data(), width, rows, expected.data());
      for (const Variant& variant : YUY2ToARGBVariants()) {
        if (variant.function == ConvertYUY2ToARGB_Reference || !variant.Supported()) continue;
        std::fill(actual.begin(), actual.end(), 0);
        Convert(variant.function, src.data(), width, rows, actual.data());
        if (actual != expected) {
          std::lock_guard<std::mutex> guard(failuresLock);
          failures.push_back(std::string(variant.name) + " differs for V " + std::to_string(v));
        }
      }
      // The direct 24-bit paths, through the entry point and each instruction set's row: the same
      // colour bytes without alpha.
      for (const Bgr24Path& path : bgr24Paths) {
        std::fill(bgr.begin(), bgr.end(), 0);
        path.convert(src.data(), width, rows, bgr.data());
        bool same = true;
        for (size_t p = 0; p < size_t(width) * rows; ++p)
          same = same && std::memcmp(&bgr[p * 3], &expected[p * 4], 3) == 0;
        if (!same) {
          std::lock_guard<std::mutex> guard(failuresLock);
          failures.push_back(path.name + " differs for V " + std::to_string(v));
        }
      }
    }
  };
  std::vector<std::thread> threads(std::max(2u, std::thread::hardware_concurrency()));
  for (std::thread& t : threads) t = std::thread(worker);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<std::string>{}) << "width " << width;
}

// Widths by what the wide steps leave: one, two or three pairs alone, none (8k), 8k + 2, 8k + 4,
// 8k + 6, a whole 16-pixel step, one with 14 pixels left for the narrower row, and a long row.
INSTANTIATE_TEST_SUITE_P(Widths, ExhaustiveTest,
                         testing::Values(2u, 4u, 6u, 8u, 16u, 18u, 20u, 22u, 30u, 1920u));

}  // namespace
