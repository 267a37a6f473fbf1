// processor_features_test.cpp: level decoding from canned CPUID values, the selection table and the dispatch.
#include "pixel/processor_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "pixel/yuy2_to_argb.h"

namespace {

// The masks belong to two different registers, so a table row must put `kSSE41` in its `ecx`
// column and the other three in `edx`.
constexpr uint32_t kMMX = 1u << 23, kSSE = 1u << 25, kSSE2 = 1u << 26;  // EDX of leaf 1
constexpr uint32_t kSSE41 = 1u << 19;                                   // ECX of leaf 1

// A processor that answers leaf 0 and leaf 1 with canned registers and notes the leaves asked for.
struct CannedCpuid {
  CpuidRegisters leaf0, leaf1;
  std::vector<uint32_t> asked;

  CpuidRegisters operator()(uint32_t leaf) {
    asked.push_back(leaf);
    // Every leaf but 0 gets the feature registers, so a request for a wrong leaf shows up only in
    // `asked`.
    return leaf == 0 ? leaf0 : leaf1;
  }
};

struct LevelCase {
  const char* what;
  uint32_t maxLeaf, ecx, edx;
  int level;
  PFN_CONVERT_YUY2_TO_ARGB converter;
};

// The highest feature bit present decides the level, without asking for the lower ones: SSE2 alone
// gives 3. The converter does not rise with the level, since level 4 selects the MMX variant
// again. The last row sets all bits except the four decoded ones and must still give 0.
const LevelCase kLevels[] = {
    {"nothing", 1, 0, 0, 0, ConvertYUY2ToARGB_Reference},
    {"MMX", 1, 0, kMMX, 1, ConvertYUY2ToARGB_Reference},
    {"SSE", 1, 0, kMMX | kSSE, 2, ConvertYUY2ToARGB_MMX},
    {"SSE2 without SSE4.1", 1, 0, kMMX | kSSE | kSSE2, 3, ConvertYUY2ToARGB_SSE2},
    {"SSE4.1", 0x16, kSSE41, kMMX | kSSE | kSSE2, 4, ConvertYUY2ToARGB_MMX},
    {"SSE4.1 alone", 1, kSSE41, 0, 4, ConvertYUY2ToARGB_MMX},
    {"SSE2 alone", 1, 0, kSSE2, 3, ConvertYUY2ToARGB_SSE2},
    {"every other bit", 1, ~kSSE41, ~(kMMX | kSSE | kSSE2), 0, ConvertYUY2ToARGB_Reference},
};

TEST(CpuLevelTest, DecodesTheFeatureLeafIntoFlagsLevelAndConverter) {
  for (const LevelCase& c : kLevels) {
    // Registers are listed as eax, ebx, ecx, edx; leaf 0 reports the highest leaf in eax.
    CannedCpuid cpu{{c.maxLeaf, 0, 0, 0}, {0, 0, c.ecx, c.edx}, {}};
    CpuFeatureFlags flags;
    // The detector has to call this very object: a copy would collect the leaves and leave
    // `cpu.asked` empty.
    const int level = DetectCpuLevelWith(cpu, flags);
    EXPECT_EQ(level, c.level) << c.what;
    EXPECT_EQ(cpu.asked, (std::vector<uint32_t>{0, 1})) << c.what;
    EXPECT_EQ(flags.bMMX, (c.edx >> 23) & 1) << c.what;
    EXPECT_EQ(flags.bSSE, (c.edx >> 25) & 1) << c.what;
    EXPECT_EQ(flags.bSSE2, (c.edx >> 26) & 1) << c.what;
    EXPECT_EQ(flags.bSSE41, (c.ecx >> 19) & 1) << c.what;
    EXPECT_EQ(ColorConverterForLevel(level), c.converter) << c.what;
  }
}

// Without a feature leaf (highest leaf 0, or negative read as signed) leaf 1 is never executed and
// the flags keep the values of an earlier detection.
TEST(CpuLevelTest, WithoutFeatureLeafKeepsEarlierFlags) {
  for (uint32_t maxLeaf : {0u, 0x80000000u, 0xFFFFFFFFu}) {
    // Leaf 1 offers every feature, so reading it by mistake would give level 4 instead of 2.
    CannedCpuid cpu{{maxLeaf, 0, 0, 0}, {0, 0, kSSE41, kMMX | kSSE | kSSE2}, {}};
    CpuFeatureFlags flags;
    // The level is still worked out from the flags, so this one preset flag yields 2.
    flags.bSSE = 1;
    EXPECT_EQ(DetectCpuLevelWith(cpu, flags), 2) << maxLeaf;
    EXPECT_EQ(cpu.asked, std::vector<uint32_t>{0}) << maxLeaf;
    EXPECT_EQ(flags.bMMX + flags.bSSE + flags.bSSE2 + flags.bSSE41, 1) << maxLeaf;
  }
}

TEST(CpuLevelTest, SelectionTableForEveryLevel) {
  const PFN_CONVERT_YUY2_TO_ARGB expected[] = {ConvertYUY2ToARGB_Reference, ConvertYUY2ToARGB_Reference,
                                               ConvertYUY2ToARGB_MMX, ConvertYUY2ToARGB_SSE2,
                                               ConvertYUY2ToARGB_MMX};
  for (int level = 0; level <= 4; ++level) {
    SelectColorConverter(level);
    EXPECT_EQ(g_pfnConvertYUY2ToARGB, expected[level]) << level;
  }
  // Levels outside 0 to 4 fall back to the reference converter.
  for (int level : {-1, 5}) EXPECT_EQ(ColorConverterForLevel(level), ConvertYUY2ToARGB_Reference) << level;
}

// Every x86-64 processor has SSE2 and a feature leaf, so this processor is at level 3 or 4, and the
// module-wide flags say so.
TEST(CpuLevelTest, ThisProcessorIsAtLeastSSE2) {
  EXPECT_GT(static_cast<int32_t>(ExecuteCpuid(0).eax), 0);
  const int level = DetectProcessorCpuLevel();
  EXPECT_GE(level, 3);
  EXPECT_EQ(g_CpuFeatureFlags.bSSE2, 1);
  EXPECT_EQ(level == 4, g_CpuFeatureFlags.bSSE41 == 1);
}

// Fields follow the converter's parameter order, because `RecordingConverter` fills them by
// position.
struct RecordedCall {
  const BYTE* pSrc;
  DWORD srcWidth, srcHeight;
  LONG srcStride;
  BYTE* pDst;
  DWORD dstWidth, dstHeight;
  LONG dstStride;
  int calls;
};
// Global because a converter is a plain function pointer and cannot carry state of its own.
RecordedCall g_recorded;

void RecordingConverter(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                        DWORD dstWidth, DWORD dstHeight, LONG dstStride) {
  // The right-hand side is built before the assignment, so `calls + 1` still reads the previous
  // count.
  g_recorded = {pSrc,     srcWidth,  srcHeight, srcStride,           pDst,
                dstWidth, dstHeight, dstStride, g_recorded.calls + 1};
}

TEST(ConvertYUY2ToARGBTest, ForwardsAllEightArgumentsToTheSelectedVariant) {
  const PFN_CONVERT_YUY2_TO_ARGB saved = g_pfnConvertYUY2ToARGB;
  g_pfnConvertYUY2ToARGB = RecordingConverter;
  g_recorded = {};
  const BYTE src[1] = {};
  BYTE dst[1];
  // All six numbers differ, so swapped arguments are noticed, and -33 shows that the stride keeps
  // its sign. The recorder never dereferences the pointers, so one-byte buffers are enough.
  ConvertYUY2ToARGB(src, 11, 22, -33, dst, 44, 55, 66);
  g_pfnConvertYUY2ToARGB = saved;

  EXPECT_EQ(g_recorded.calls, 1);
  EXPECT_EQ(g_recorded.pSrc, src);
  EXPECT_EQ(g_recorded.pDst, dst);
  EXPECT_EQ((std::vector<int64_t>{g_recorded.srcWidth, g_recorded.srcHeight, g_recorded.srcStride,
                                  g_recorded.dstWidth, g_recorded.dstHeight, g_recorded.dstStride}),
            (std::vector<int64_t>{11, 22, -33, 44, 55, 66}));
}

TEST(ConvertYUY2ToARGBTest, ConvertsWithTheReferenceBeforeAnySelection) {
  const PFN_CONVERT_YUY2_TO_ARGB saved = g_pfnConvertYUY2ToARGB;
  // Null stands for the state before any selection.
  g_pfnConvertYUY2ToARGB = nullptr;
  // One pair with Y 235 and 16 and neutral chroma 128: a white pixel, then a black one, both with
  // alpha 255.
  const BYTE src[4] = {235, 128, 16, 128};
  BYTE dst[8] = {};
  ConvertYUY2ToARGB(src, 2, 1, 4, dst, 2, 1, 8);
  g_pfnConvertYUY2ToARGB = saved;
  EXPECT_EQ(std::vector<BYTE>(dst, dst + 8), (std::vector<BYTE>{255, 255, 255, 255, 0, 0, 0, 255}));
}

}  // namespace

namespace {

// Filters constructed on one thread detect and select again while another thread converts and
// detects too: every conversion still runs a whole variant and gives the reference's bytes, and the
// detections agree.
TEST(ConvertYUY2ToARGBTest, ConvertsCorrectlyWhileAnotherThreadSelects) {
  const PFN_CONVERT_YUY2_TO_ARGB saved = g_pfnConvertYUY2ToARGB;
  // Gives the pointer a converter before the second thread starts.
  SelectColorConverter(3);
  std::atomic<bool> done{false};
  std::thread selector([&] {
    for (int n = 0; !done; ++n) {
      // Cycles through levels 2, 3 and 4, so the pointer alternates between the MMX and SSE2
      // variants.
      SelectColorConverter(2 + n % 3);
      DetectProcessorCpuLevel();
    }
  });
  const BYTE src[8] = {128, 64, 81, 192, 145, 54, 41, 34};
  BYTE expected[16], actual[16];
  // Calls the reference directly, so the expected bytes don't depend on the changing selection.
  ConvertYUY2ToARGB_Reference(src, 4, 1, 8, expected, 4, 1, 16);
  const int level = DetectProcessorCpuLevel();
  bool allEqual = true, sameLevel = true;
  for (int n = 0; n < 20000; ++n) {
    ConvertYUY2ToARGB(src, 4, 1, 8, actual, 4, 1, 16);
    // One mismatch keeps the result false for the rest of the loop.
    allEqual = allEqual && std::equal(actual, actual + 16, expected);
    if (n % 16 == 0) sameLevel = sameLevel && DetectProcessorCpuLevel() == level;
  }
  // The selector loops until it sees this, so it must precede the join. The saved converter goes
  // back only after the join, or the selector could overwrite it.
  done = true;
  selector.join();
  g_pfnConvertYUY2ToARGB = saved;
  EXPECT_TRUE(allEqual);
  EXPECT_TRUE(sameLevel);
}

}  // namespace
