// yuy2_picture_samples_test.cpp: the picture made from the box grid's YUY2 samples, on every instruction
// set's row, against the converted frame box-averaged, and over every colour; where it is chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pixel/pixel_variants.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_to_argb.h"
#include "pixel_buffers.h"
#include "row_kernels.h"
#include "support/expected_picture.h"
#include "yuy2_picture_routes.h"

namespace {

using Image = std::vector<uint8_t>;
using Variant = PixelVariant<AverageYUY2SamplesRowFn>;

// The features under which the image function runs `variant`'s row, if this processor has them.
ProcessorFeatures FeaturesOf(const Variant& variant) {
  switch (variant.instructionSet) {
    case InstructionSet::kPortable:
      return {0, false};
    case InstructionSet::kAVX2:
      return DetectedProcessorFeatures();
    default:
      return {3, false};
  }
}

// Runs `check` once per supported row, with the image function choosing that row.
template <typename Check>
void ForEachRow(const Check& check) {
  for (const Variant& variant : AverageYUY2SamplesRowVariants()) {
    if (!variant.Supported()) continue;
    ProcessorFeaturesOverride features(FeaturesOf(variant));
    ASSERT_EQ(pixel_detail::SelectedAverageYUY2SamplesRow(), variant.function) << variant.name;
    check(variant.name);
  }
}

// The frame's held rows sit at the end of their allocation, as does the picture.
Image Sampled(const Image& frame, LONG width, LONG height, RowOrder order, LONG dstWidth, LONG dstHeight,
              int dstBytes = 3, LONG heldRows = -1) {
  if (heldRows < 0) heldRows = height;
  EndPlacedBuffer source(size_t(width) * heldRows * 2 + (heldRows == 0 ? 1 : 0));
  std::memcpy(source.data(), frame.data(), size_t(width) * heldRows * 2);
  EndPlacedBuffer dst(size_t(dstWidth) * dstHeight * dstBytes, 0, 0xCD);
  const pixel_detail::YUY2PictureJob job = {
      {source.data(), width, height, heldRows, order}, dst.data(), dstWidth, dstHeight, dstBytes};
  EXPECT_EQ(pixel_detail::MakePictureFromColumnSamples(job), S_OK);
  return dst.bytes();
}

struct SizeCase {
  LONG width, height, dstWidth, dstHeight;
};

// Random frames in both row orders against the reference conversion box-averaged. Column steps from
// far past 8 (every sample in its own pair, first or second pixel) down to 4 and below, where samples
// share pairs and repeat, non-whole steps, enlargements and the same size; picture widths around the
// eight- and four-pixel steps (the last pixels of a row, and steps whose store reaches into the next),
// one-pixel pictures and sources whose last column or row is a sample. Each frame ends its allocation.
TEST(YUY2PictureSamplesTest, EveryRowGivesTheConvertedFrameBoxAveraged) {
  std::vector<SizeCase> cases = {
      {3840, 8, 160, 2}, {3840, 9, 40, 2}, {1920, 12, 17, 3}, {1280, 8, 160, 2}, {640, 16, 80, 4},
      {2560, 5, 11, 1},  {1000, 7, 9, 2},  {998, 6, 13, 5},   {64, 4, 16, 4},    {64, 8, 8, 2},
      {30, 4, 10, 3},    {22, 3, 7, 3},    {10, 10, 10, 10},  {6, 3, 13, 7},     {2, 1, 1, 1},
      {2, 1, 3, 2},      {8, 4, 1, 1},     {4096, 2, 1, 1},   {65534, 2, 5, 1},  {320, 12, 1, 5},
      {200, 4, 20, 1},   {200, 4, 19, 1},  {200, 4, 18, 1},   {200, 4, 12, 1},   {200, 4, 10, 1},
      {200, 4, 9, 1},    {202, 4, 7, 1},
  };
  std::mt19937 generator(19);
  for (int n = 0; n < 30; ++n) {
    std::uniform_int_distribution<LONG> size(1, 120);
    cases.push_back({2 * size(generator), size(generator), size(generator), size(generator)});
  }
  ForEachRow([&](const std::string& row) {
    for (const SizeCase& c : cases) {
      const Image frame = RandomBytes(size_t(c.width) * c.height * 2, uint32_t(c.width * 7 + c.dstWidth));
      for (RowOrder order : {RowOrder::kReversed, RowOrder::kSame}) {
        const auto rows =
            order == RowOrder::kReversed ? znsshot::test::Rows::kBottomFirst : znsshot::test::Rows::kTopFirst;
        for (int bytes : {3, 4}) {
          EXPECT_EQ(
              Sampled(frame, c.width, c.height, order, c.dstWidth, c.dstHeight, bytes),
              znsshot::test::ExpectedPicture(frame, c.width, c.height, c.dstWidth, c.dstHeight, bytes, rows))
              << row << " " << c.width << "x" << c.height << " to " << c.dstWidth << "x" << c.dstHeight
              << ", " << bytes << " bytes" << (order == RowOrder::kReversed ? ", reversed" : "");
        }
      }
    }
  });
}

// A frame that holds fewer rows than its format reads black below them: the work buffer the requests
// fill (the held rows converted, the rest 0) gives the same picture, in both orders and pixel sizes.
TEST(YUY2PictureSamplesTest, RowsTheFrameLacksAreBlack) {
  const LONG width = 200, height = 40;
  const Image frame = RandomBytes(size_t(width) * height * 2, 3);
  struct Case {
    LONG held, dstWidth, dstHeight;
  };
  ForEachRow([&](const std::string& row) {
    for (const Case& c :
         {Case{0, 20, 4}, Case{1, 20, 10}, Case{13, 9, 7}, Case{39, 25, 10}, Case{22, 3, 40}}) {
      for (RowOrder order : {RowOrder::kReversed, RowOrder::kSame}) {
        Image work(size_t(width) * height * 3, 0);
        const LONG firstWorkRow = order == RowOrder::kReversed ? height - c.held : 0;
        ASSERT_EQ(
            ConvertYUY2ToBGR24(frame.data(), width, c.held, order, work.data() + firstWorkRow * width * 3),
            S_OK);
        for (int bytes : {3, 4}) {
          Image expected(size_t(c.dstWidth) * c.dstHeight * bytes);
          auto make = bytes == 3 ? MakeBGR24Picture : MakeARGBPicture;
          ASSERT_EQ(make(work.data(), width, height, expected.data(), c.dstWidth, c.dstHeight), S_OK);
          EXPECT_EQ(Sampled(frame, width, height, order, c.dstWidth, c.dstHeight, bytes, c.held), expected)
              << row << ", " << c.held << " rows held, " << c.dstWidth << "x" << c.dstHeight << ", " << bytes
              << " bytes" << (order == RowOrder::kReversed ? ", reversed" : "");
        }
      }
    }
  });
}

// Every (Y, U, V): a 1024 x 256 frame of one Y whose pixel (x, y) has U = x / 4 and V = y, both Y of a
// pair alike, makes a 256 x 256 picture whose 16 samples of pixel (U, V) are all that colour, so each
// picture pixel is exactly the reference conversion of its colour, clamps included.
TEST(YUY2PictureSamplesTest, EveryRowConvertsEveryColourExactly) {
  const LONG width = 1024, height = 256, side = 256;
  ForEachRow([&](const std::string& row) {
    std::atomic<int> nextY{0};
    std::mutex failuresLock;
    std::vector<std::string> failures;  // collected by the workers, asserted on this thread
    auto worker = [&] {
      Image colours(size_t(side) * side * 4), frame(size_t(width) * height * 2);
      Image argb(size_t(side) * 2 * side * 4), expected(size_t(side) * side * 3);
      for (int y; (y = nextY++) < 256;) {
        // One pair per colour, converted by the reference in one go; the frame repeats each pair twice.
        for (int v = 0; v < 256; ++v)
          for (int u = 0; u < 256; ++u) {
            const uint8_t pair[4] = {uint8_t(y), uint8_t(u), uint8_t(y), uint8_t(v)};
            std::memcpy(&colours[(size_t(v) * side + u) * 4], pair, 4);
            std::memcpy(&frame[(size_t(v) * width + u * 4) * 2], pair, 4);
            std::memcpy(&frame[(size_t(v) * width + u * 4 + 2) * 2], pair, 4);
          }
        ConvertYUY2ToARGB_Reference(colours.data(), side * 2, side, side * 4, argb.data(), side * 2, side,
                                    side * 8);
        for (size_t p = 0; p < size_t(side) * side; ++p) std::memcpy(&expected[p * 3], &argb[p * 8], 3);
        if (Sampled(frame, width, height, RowOrder::kSame, side, side) != expected) {
          std::lock_guard<std::mutex> guard(failuresLock);
          failures.push_back(row + " differs for Y " + std::to_string(y));
        }
      }
    };
    std::vector<std::thread> threads(std::max(2u, std::thread::hardware_concurrency()));
    for (std::thread& t : threads) t = std::thread(worker);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<std::string>{});
  });
}

// The samples are chosen from about 32 frame pixels converted per picture pixel: a column step of 8
// at row steps of 4 or more, 16 at a row step of 2, never for frames of 65536 pixels or more, which
// the route refuses.
TEST(YUY2PictureSamplesTest, IsChosenForLargeReductionsOnly) {
  struct Case {
    LONG width, height, dstWidth, dstHeight;
    bool pays;
  };
  const Case kCases[] = {
      {1280, 720, 160, 90, true},     {1280, 720, 161, 90, false},    {3840, 2160, 480, 270, true},
      {3840, 2160, 481, 270, false},  {3840, 2160, 640, 360, false},  {3840, 2160, 240, 1080, true},
      {3840, 2160, 241, 1080, false}, {3840, 2160, 480, 1080, false}, {7680, 4320, 40, 22, true},
      {640, 480, 8, 480, true},       {65534, 8, 100, 1, true},       {65536, 8, 100, 1, false},
  };
  Image pixels(16);
  for (const Case& c : kCases) {
    const pixel_detail::YUY2PictureJob job = {
        {pixels.data(), c.width, c.height, c.height, RowOrder::kReversed},
        pixels.data(),
        c.dstWidth,
        c.dstHeight,
        3};
    EXPECT_EQ(pixel_detail::ColumnSamplesPay(job), c.pays)
        << c.width << "x" << c.height << " to " << c.dstWidth << "x" << c.dstHeight;
  }
  Image dst(16, 0xCD);
  const pixel_detail::YUY2PictureJob tooWide = {
      {pixels.data(), 65536, 1, 1, RowOrder::kSame}, dst.data(), 1, 1, 3};
  EXPECT_EQ(pixel_detail::MakePictureFromColumnSamples(tooWide), E_INVALIDARG);
  EXPECT_EQ(dst, Image(16, 0xCD));
}

}  // namespace
