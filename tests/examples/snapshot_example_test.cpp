// snapshot_example_test.cpp: the sample program run as a host programmer runs it: each picture it
// writes is the test pattern's frame at the time it asked for, at the size it asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/program_pictures.h"
#include "host/program_run.h"
#include "host/temp_folder.h"
#include "support/temp_registry.h"

namespace znsshot::testing {
namespace {

constexpr int32_t kPatternWidth = 640;
constexpr int32_t kPatternHeight = 480;

TEST(SnapshotExampleTest, WritesTheSeriesAndTheSnapshotOfThePatternFramesAtTheirTimes) {
  TempRegistry registry;  // Linux: no registration, so the program takes the module it is given
  TempFolder folder;
  // Beside the test's folder: a process the program starts (Wine's services) may hold files a while.
  const std::string output = folder.path().string() + "-output";
  std::filesystem::create_directories(output);

  const ProgramResult result =
      RunProgram(ZNSSHOT_EXAMPLE, {NativePath(ZNSSHOT_MODULE), NativePath(output)}, output);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* line : {"series picture 1 caught at 1000 ms", "series picture 2 caught at 1500 ms",
                           "series picture 3 caught at 2000 ms"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
  }

  const struct {
    const char* file;
    int64_t frame;  // 30 frames a second
    int32_t width, height;
  } pictures[] = {{"series-1.bmp", 30, 160, 120},
                  {"series-2.bmp", 45, 160, 120},
                  {"series-3.bmp", 60, 160, 120},
                  {"snapshot.bmp", 75, 320, 240}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    EXPECT_NE(result.out.find(std::string("wrote ") + NativePath(output) + "/" + p.file), std::string::npos)
        << result.out;
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPictureFile(output + "/" + p.file, &picture, &error)) << error;
    EXPECT_EQ(picture.width, p.width);
    EXPECT_EQ(picture.height, p.height);
    EXPECT_TRUE(picture.bgr == ExpectedPicture(PatternFrame(p.frame, kPatternWidth, kPatternHeight),
                                               kPatternWidth, kPatternHeight, p.width, p.height))
        << "not the picture of frame " << p.frame;
  }
  std::error_code ignored;
  std::filesystem::remove_all(output, ignored);
}

}  // namespace
}  // namespace znsshot::testing
