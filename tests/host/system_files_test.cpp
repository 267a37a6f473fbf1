// system_files_test.cpp: the Windows program on video files that the system's own filters open:
// every file type gives the frame asked for in every mode and in a series, `info` names the graph,
// and a file no decoder takes is refused in words.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "program_pictures.h"
#include "program_run.h"
#include "temp_folder.h"

namespace znsshot::testing {
namespace {

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 64;
constexpr int32_t kBandRows = 8;  // frame i shows bit k of i in rows 8k..8k+7, white for 1

std::string VideoFile(const std::string& name) {
  return NativePath(std::string(ZNSSHOT_SYSTEM_VIDEOS) + "/" + name);
}

// The frame number a picture of the whole frame shows; -1 when a band is neither dark nor light.
int FrameShown(const DecodedPicture& picture) {
  int frame = 0;
  for (int band = 0; band < kHeight / kBandRows; ++band) {
    long sum = 0, count = 0;
    for (int row = band * kBandRows + 2; row < band * kBandRows + kBandRows - 2; ++row) {
      const size_t bottomFirst = static_cast<size_t>(picture.height - 1 - row);
      for (int column = 0; column < picture.width; ++column, ++count)
        sum += picture.bgr[(bottomFirst * picture.width + column) * 3 + 1];
    }
    const long mean = sum / count;
    if (mean > 64 && mean < 192) return -1;
    if (mean >= 192) frame |= 1 << band;
  }
  return frame;
}

class SystemFilesTest : public ::testing::Test {
 protected:
  SystemFilesTest() { std::filesystem::create_directories(Output()); }
  ~SystemFilesTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(Output(), ignored);
  }
  // Beside the test's folder: Wine's services that the program starts may hold it a while.
  std::string Output() const { return m_folder.path().string() + "-output"; }
  ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(ZNSSHOT_PROGRAM, arguments, Output());
  }
  int FrameIn(const std::string& file) {
    DecodedPicture picture;
    std::string error;
    EXPECT_TRUE(ReadPictureFile(file, &picture, &error)) << error;
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    return picture.width == kWidth && picture.height == kHeight ? FrameShown(picture) : -2;
  }

  TempFolder m_folder;
};

// The files at 30 frames per second: frame i lies in [i / 30, (i + 1) / 30) s.
const char* const kFiles[] = {"yuy2.avi", "rgb24.avi", "cinepak.avi", "msvideo1.avi", "h264.mp4"};

struct SnapCase {
  const char* file;
  const char* mode;
};
void PrintTo(const SnapCase& snap, std::ostream* out) {
  *out << snap.file << " in " << snap.mode << " mode";
}

class SystemFileSnapTest : public SystemFilesTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SystemFileSnapTest, GivesTheFrameAtEachTime) {
  const struct {
    const char* at;
    int frame;
  } times[] = {{"0", 0}, {"583ms", 17}, {"1.35", 40}, {"1.99", 59}};
  for (const auto& time : times) {
    SCOPED_TRACE(std::string(GetParam().file) + " at " + time.at);
    const std::string picture = Output() + "/shot.bmp";
    const ProgramResult result =
        Run({"snap", "--mode", GetParam().mode, "--at", time.at, VideoFile(GetParam().file), "-o", picture});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FrameIn(picture), time.frame);
    std::filesystem::remove(picture);
  }
}

std::vector<SnapCase> AllSnapCases() {
  std::vector<SnapCase> cases;
  for (const char* file : kFiles) {
    for (const char* mode : {"pool", "keep", "next"}) cases.push_back({file, mode});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, SystemFileSnapTest, ::testing::ValuesIn(AllSnapCases()),
                         [](const ::testing::TestParamInfo<SnapCase>& info) {
                           std::string name = std::string(info.param.file) + "_" + info.param.mode;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

class SystemFileSeriesTest : public SystemFilesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SystemFileSeriesTest, GivesTheFrameAtEachCatchTime) {
  const ProgramResult result = Run({"series", "--start", "0.2", "--every", "0.25", "--count", "4",
                                    VideoFile(GetParam()), "-o", Output() + "/shot-{index}.bmp"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const int frames[] = {6, 13, 21, 28};  // 0.2 s, 0.45 s, 0.7 s, 0.95 s
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("picture " + std::to_string(i + 1));
    EXPECT_EQ(FrameIn(Output() + "/shot-" + std::to_string(i + 1) + ".bmp"), frames[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SystemFileSeriesTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

TEST_F(SystemFilesTest, InfoNamesTheGraphFromTheFileToTheRendererAndTheFileFacts) {
  const ProgramResult result = Run({"info", VideoFile("cinepak.avi")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("size:           96x64\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("frame duration: 333333 units"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("duration:       0:02\n"), std::string::npos) << result.out;
  // What the decoder's type tells, and that no media type tells a rotation.
  for (const char* line : {"container:      AVI file\n", "stored size:    96x64\n", "display size:   96x64\n",
                           "rotation:       unknown (the system's media types carry none; shown as stored)\n",
                           "frame rate:     30.000 frames per second"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
  }
  const size_t graph = result.out.find("graph:          ");
  ASSERT_NE(graph, std::string::npos) << result.out;
  const std::string chain = result.out.substr(graph, result.out.find('\n', graph) - graph);
  const size_t filter = chain.find(" -> ZNSShot -> Null Renderer");
  EXPECT_NE(filter, std::string::npos) << chain;
  // At least the file's source and one of the system's filters come before ours.
  EXPECT_NE(chain.find(" -> "), filter) << chain;
}

// The frame's interval as the filter times it, whole even where the system's demultiplexer cut the
// last sample short at the end of the played stretch.
TEST_F(SystemFilesTest, TheJsonLineGivesTheIntervalOfTheFrameTaken) {
  for (const char* mode : {"pool", "next"}) {
    SCOPED_TRACE(mode);
    const ProgramResult result = Run({"snap", "--json", "--mode", mode, "--at", "583ms",
                                      VideoFile("cinepak.avi"), "-o", Output() + "/shot.bmp"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\"frame_start\":0.5666666,\"frame_end\":0.5999999"), std::string::npos)
        << result.out;
  }
}

TEST_F(SystemFilesTest, AFileNoDecoderTakesIsRefusedInWords) {
  const ProgramResult result = Run({"snap", VideoFile("undecodable.avi"), "-o", Output() + "/shot.bmp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("znsshot: no decoder on this system for this video ("), std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(Output() + "/shot.bmp"));
}

}  // namespace
}  // namespace znsshot::testing
