// pixel_variants_test.cpp: the variant tables, the choice of each family's row by the processor
// features, and the override that lets the SSE2 rows run on an AVX2 processor.
#include "pixel/pixel_variants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixel/box_stretch.h"
#include "pixel/picture_repack.h"
#include "pixel_buffers.h"
#include "row_kernels.h"

namespace {

using namespace pixel_detail;

// The first member is the level and the second the AVX2 flag. kSSE41 and kAVX2 share level 4, so
// only the flag tells them apart.
constexpr ProcessorFeatures kSSE{2, false}, kSSE2{3, false}, kSSE41{4, false}, kAVX2{4, true},
    kNone{0, false};

// Levels and the AVX2 flag are checked as separate conditions: level 4 without the flag gives no
// AVX2, and the flag at level 0 gives no SSE2.
TEST(PixelVariantsTest, EachInstructionSetNeedsItsLevelOrAVX2) {
  struct Case {
    ProcessorFeatures features;
    InstructionSet set;
    bool supported;
  };
  // The rows sit on both sides of each threshold: MMX is refused at level 1 and granted at 2, SSE2
  // refused at 2 and granted at 3.
  const Case kCases[] = {
      {kNone, InstructionSet::kPortable, true},  {kNone, InstructionSet::kMMX, false},
      {{1, false}, InstructionSet::kMMX, false}, {kSSE, InstructionSet::kMMX, true},
      {kSSE, InstructionSet::kSSE2, false},      {kSSE2, InstructionSet::kSSE2, true},
      {kSSE41, InstructionSet::kSSE2, true},     {kSSE41, InstructionSet::kAVX2, false},
      {kAVX2, InstructionSet::kAVX2, true},      {{0, true}, InstructionSet::kSSE2, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Supports(c.features, c.set), c.supported)
        << "level " << c.features.level << " avx2 " << c.features.avx2 << " set " << int(c.set);
  }
}

// Names end in the instruction set, so a row is told by its name.
template <typename Function>
std::string Fastest(std::span<const PixelVariant<Function>> variants, ProcessorFeatures features) {
  // For "SumFourRows_AVX2" the text after the last underscore is "AVX2". A name without an
  // underscore would come back whole, since npos + 1 wraps to 0.
  const std::string name = FastestVariant(variants, features).name;
  return name.substr(name.rfind('_') + 1);
}

TEST(PixelVariantsTest, EachFamilyRunsItsLastSupportedRow) {
  for (ProcessorFeatures features : {kNone, kSSE2, kSSE41, kAVX2}) {
    // With kNone no row of these three families is supported, yet a function must still be chosen,
    // so the expected answer is SSE2 and not an empty result.
    const std::string expected = features.avx2 ? "AVX2" : "SSE2";  // SSE2 also as the fallback
    EXPECT_EQ(Fastest(SumFourRowsVariants(), features), expected);
    EXPECT_EQ(Fastest(PackARGBToBGR24RowVariants(), features), expected);
    EXPECT_EQ(Fastest(ConvertYUY2ToBGR24RowVariants(), features), expected);
  }
  // This family has a portable row, so kNone finds a supported one and needs no fallback.
  EXPECT_EQ(Fastest(YUY2ToARGBVariants(), kNone), "Reference");
  EXPECT_EQ(Fastest(YUY2ToARGBVariants(), kSSE), "MMX");
  EXPECT_EQ(Fastest(YUY2ToARGBVariants(), kSSE41), "SSE2");
}

// This processor is x86-64, so every table's SSE2 and older rows run here.
TEST(PixelVariantsTest, TablesNameTheirFunctionsAndRunWhatThisProcessorHas) {
  EXPECT_GE(DetectedProcessorFeatures().level, 3);
  for (const auto& v : YUY2ToARGBVariants()) EXPECT_TRUE(v.Supported()) << v.name;
  // The position matters as well as the function, because the choice takes the last supported row
  // of a table.
  EXPECT_EQ(YUY2ToARGBVariants()[2].function, ConvertYUY2ToARGB_SSE2);
  EXPECT_EQ(std::string(SumFourRowsVariants()[1].name), "SumFourRows_AVX2");
  EXPECT_EQ(SumFourRowsVariants()[1].function, SumFourRows_AVX2);
  EXPECT_EQ(SumFourRowsVariants()[1].Supported(), DetectedProcessorFeatures().avx2);
}

TEST(ProcessorFeaturesOverrideTest, EveryChoiceReadsTheOverrideWhileItLives) {
  const ProcessorFeatures detected = DetectedProcessorFeatures();
  {
    ProcessorFeaturesOverride sse2(kSSE2);
    EXPECT_EQ(SelectedSumFourRows(), SumFourRows_SSE2);
    EXPECT_EQ(SelectedPackARGBToBGR24Row(), PackARGBToBGR24Row_SSE2);
    EXPECT_EQ(SelectedConvertYUY2ToBGR24Row(), ConvertYUY2ToBGR24Row_SSE2);
    {
      // Overrides nest, the innermost one counting. The selected functions are only compared and
      // not called, so this block also passes on a processor without AVX2.
      ProcessorFeaturesOverride avx2(kAVX2);
      EXPECT_EQ(SelectedSumFourRows(), SumFourRows_AVX2);
      EXPECT_EQ(SelectedPackARGBToBGR24Row(), PackARGBToBGR24Row_AVX2);
      EXPECT_EQ(SelectedConvertYUY2ToBGR24Row(), ConvertYUY2ToBGR24Row_AVX2);
    }
    EXPECT_EQ(CurrentProcessorFeatures().avx2, false);  // the outer override again
    EXPECT_EQ(SelectedSumFourRows(), SumFourRows_SSE2);
  }
  // Both overrides have ended here, so the choice follows the detected features again.
  EXPECT_EQ(CurrentProcessorFeatures().level, detected.level);
  EXPECT_EQ(CurrentProcessorFeatures().avx2, detected.avx2);
  EXPECT_EQ(SelectedSumFourRows(), detected.avx2 ? SumFourRows_AVX2 : SumFourRows_SSE2);
}

// The images through their entry points on the SSE2 rows and on the rows this processor picks: the
// same bytes, and the reference's colours for the conversion. Widths leave tails for both steps.
TEST(ProcessorFeaturesOverrideTest, EntryPointsGiveTheSameBytesOnTheSSE2Rows) {
  using Image = std::vector<uint8_t>;
  struct Outputs {
    Image repacked, converted, scaled;
  };
  // Widths are even because YUY2 stores pixels in pairs, and the smallest, 2, still leaves one
  // column after halving.
  for (LONG width : {2, 14, 38, 64}) {
    const LONG height = 9;
    const Image argb = RandomBytes(size_t(width) * height * 4, width);
    const Image yuy2 = RandomBytes(size_t(width) * height * 2, width + 1);
    // The lambda returns a value, so it has to use EXPECT_EQ: a failing ASSERT_EQ would return
    // without one.
    auto run = [&] {
      Outputs o{Image(size_t(width) * height * 3), Image(size_t(width) * height * 3),
                Image(size_t(width / 2) * 4 * 4)};
      EXPECT_EQ(RepackARGBToBGR24(argb.data(), width, height, RowOrder::kReversed, o.repacked.data()), S_OK);
      EXPECT_EQ(ConvertYUY2ToBGR24(yuy2.data(), width, height, RowOrder::kSame, o.converted.data()), S_OK);
      // Columns shrink by exactly 2 and rows by 9 / 4 = 2.25, so the first picture row samples
      // source rows 0, 0, 1, 1 and the last 6, 7, 7, 8.
      EXPECT_EQ(BoxStretch32(argb.data(), width, height, width * 4, o.scaled.data(), width / 2, 4), S_OK);
      return o;
    };
    Outputs sse2;
    {
      // The block ends the override before the second run, which would otherwise use the SSE2 rows
      // too.
      ProcessorFeaturesOverride force(kSSE2);
      sse2 = run();
    }
    const Outputs chosen = run();
    EXPECT_EQ(sse2.repacked, chosen.repacked) << "width " << width;
    EXPECT_EQ(sse2.converted, chosen.converted) << "width " << width;
    EXPECT_EQ(sse2.scaled, chosen.scaled) << "width " << width;

    // Without AVX2 both runs use the same rows and agree trivially, so the conversion is also held
    // against the reference.
    Image reference(size_t(width) * height * 4);
    ConvertYUY2ToARGB_Reference(yuy2.data(), width, height, width * 2, reference.data(), width, height,
                                width * 4);
    Image colours;
    // The end pointer is exclusive: bytes p to p + 2 are copied and the fourth, alpha, is dropped.
    for (size_t p = 0; p < reference.size(); p += 4)
      colours.insert(colours.end(), &reference[p], &reference[p + 3]);
    EXPECT_EQ(sse2.converted, colours) << "width " << width;
  }
}

}  // namespace
