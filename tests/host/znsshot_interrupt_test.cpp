// znsshot_interrupt_test.cpp: the program interrupted in the middle of a series, with its standard
// output a pipe as in a script; and the short form of the series stress run.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/temp_folder.h"
#include "program_pictures.h"
#include "program_run.h"
#include "series_stress.h"
#include "support/temp_registry.h"

namespace znsshot::testing {
namespace {

constexpr int32_t kPatternWidth = 640;
constexpr int32_t kPatternHeight = 480;
constexpr int kCount = 100;

struct InterruptCase {
  const char* name;
  int signal;
  int exitCode;
};

class InterruptedSeriesTest : public ::testing::TestWithParam<InterruptCase> {
 protected:
  TempRegistry m_registry;
  TempFolder m_folder;
  TempFolder m_scratch;
};

// The files the "wrote" lines name, in their order.
std::vector<std::string> NamedFiles(const std::string& out) {
  std::vector<std::string> files;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("wrote ", 0) == 0) files.push_back(line.substr(6, line.find(": ") - 6));
  }
  return files;
}

// Every picture written before the signal stays, whole and named; nothing half-written is left.
TEST_P(InterruptedSeriesTest, KeepsAndNamesEveryFinishedPictureAndLeavesNoPartialFile) {
  const ProgramResult result =
      RunProgramAndSignal(ZNSSHOT_PROGRAM,
                          {"series", "--start", "0", "--every", "0.1", "--count", std::to_string(kCount),
                           "-o", m_folder.file("s-{index}.png")},
                          m_scratch.path().string(), "wrote ", GetParam().signal);
  ASSERT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  const std::vector<std::string> named = NamedFiles(result.out);
  ASSERT_GE(named.size(), 1u) << result.out;
  ASSERT_LT(named.size(), size_t(kCount)) << "the series ended before the signal";
  EXPECT_NE(result.err.find("interrupted: wrote " + std::to_string(named.size()) + " of " +
                            std::to_string(kCount) + " pictures"),
            std::string::npos)
      << result.err;

  std::vector<std::string> expectedEntries;
  for (size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(named[i]);
    char name[32];
    std::snprintf(name, sizeof name, "s-%03zu.png", i + 1);  // the index padded to the count's digits
    EXPECT_EQ(named[i], m_folder.file(name));
    expectedEntries.push_back(name);
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPictureFile(named[i], &picture, &error)) << error;
    const int64_t frame = 3 * static_cast<int64_t>(i);  // caught at i * 0.1 s, 30 frames a second
    EXPECT_TRUE(picture.bgr == ExpectedPicture(PatternFrame(frame, kPatternWidth, kPatternHeight),
                                               kPatternWidth, kPatternHeight, kPatternWidth, kPatternHeight));
  }
  std::sort(expectedEntries.begin(), expectedEntries.end());
  EXPECT_EQ(m_folder.entries(), expectedEntries) << "only the named pictures, no partial file";
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSeriesTest,
                         ::testing::Values(InterruptCase{"Interrupt", SIGINT, 130},
                                           InterruptCase{"Terminate", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeriesStress, EverySeriesEndsWithAllItsPictures) {
  TempFolder folder;
  RunSeriesStress(ZNSSHOT_PROGRAM, folder.path().string(), 8, 4);
}

}  // namespace
}  // namespace znsshot::testing
