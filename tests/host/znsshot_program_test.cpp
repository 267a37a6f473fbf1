// znsshot_program_test.cpp: the znsshot program run as a user runs it: snapshots of the test
// pattern and of raw frame files in each mode, a series, bad command lines, registration and, on
// Linux, a lossless video file and the debug log switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/temp_folder.h"
#include "program_pictures.h"
#include "program_run.h"
#include "support/registration_turn.h"
#include "support/temp_registry.h"

#ifndef _WIN32
#include "video_file_writer.h"
#endif

namespace znsshot::testing {
namespace {

constexpr int32_t kPatternWidth = 640;
constexpr int32_t kPatternHeight = 480;

class ProgramTest : public ::testing::Test {
 protected:
  // Registration as a user does it: regsvr32 under Windows, the program's own command elsewhere.
  int RegisterModule() {
#ifdef _WIN32
    const std::string program = NativePath(ZNSSHOT_PROGRAM);
    const std::string module = program.substr(0, program.find_last_of('\\') + 1) + "znsshot.ax";
    return RunProgram("regsvr32.exe", {"/s", module}, OutputFolder()).exitCode;
#else
    return Run({"register"}).exitCode;
#endif
  }
  struct UnregisterOnExit {
    explicit UnregisterOnExit(ProgramTest* test) : test(test) {}
    ~UnregisterOnExit() { test->Run({"unregister"}); }
    ProgramTest* test;
  };

  ProgramTest() {
    std::filesystem::create_directories(OutputFolder());
  }
  ~ProgramTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(OutputFolder(), ignored);
  }

  // The program's output goes beside the test's folder: a process it starts (Wine's services) may
  // hold the files open for a while, and the folder is to show only what the program wrote.
  std::string OutputFolder() const {
    return folder.path().string() + "-output";
  }

  ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(ZNSSHOT_PROGRAM, arguments, OutputFolder());
  }

  // Runs the program, which must succeed, and compares the picture it wrote with `expected`.
  void ExpectPicture(const std::string& file, int32_t width, int32_t height,
                     const std::vector<uint8_t>& expected) {
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPictureFile(file, &picture, &error)) << error;
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    EXPECT_TRUE(picture.bgr == expected) << file << " differs from the expected picture";
  }

  TempRegistry registry;  // Linux: the program inherits a registry of the test's own
  TempFolder folder;
};

// A picture of the test pattern at a time, in each mode, at its own size and scaled.
struct SnapCase {
  const char* name;
  std::vector<std::string> options;
  int64_t frame;  // the pattern frame whose interval holds the time
  int32_t width, height;
  const char* file;
};

void PrintTo(const SnapCase& c, std::ostream* out) {
  *out << c.name;
}

class SnapTest : public ProgramTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapTest, WritesThePictureOfThePatternFrameAtTheTime) {
  const SnapCase& c = GetParam();
  const std::string file = folder.file(c.file);
  std::vector<std::string> arguments = {"snap"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.insert(arguments.end(), {"-o", file});
  const ProgramResult result = Run(arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("wrote"), std::string::npos) << result.out;
  ExpectPicture(file, c.width, c.height,
                ExpectedPicture(PatternFrame(c.frame, kPatternWidth, kPatternHeight), kPatternWidth,
                                kPatternHeight, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SnapTest,
    ::testing::Values(
        SnapCase{"PoolByDefaultAtTheStart", {}, 0, 640, 480, "first.bmp"},
        SnapCase{"PoolInsideAFrame", {"--mode", "pool", "--at", "2.51"}, 75, 640, 480, "pool.png"},
        SnapCase{"PoolScaled", {"--at", "9.99", "--size", "100x75"}, 299, 100, 75, "last.bmp"},
        SnapCase{
            "KeepScaled", {"--mode", "keep", "--at", "7.4", "--size", "320x240"}, 222, 320, 240, "keep.bmp"},
        SnapCase{"KeepAtAFrameStart", {"--mode", "keep", "--at", "1"}, 30, 640, 480, "keep.png"},
        SnapCase{"NextAtAFrameStart", {"--mode", "next", "--at", "1"}, 30, 640, 480, "next.bmp"},
        SnapCase{"NextInsideAFrameScaled",
                 {"--mode=next", "--at", "4990ms", "--size", "203x151"},
                 149,
                 203,
                 151,
                 "next.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, ASeriesWritesOneFilePerCatchTimeWithItsFrame) {
  const ProgramResult result = Run({"series", "--start", "1.2", "--every", "0.25", "--count", "5", "--size",
                                    "160x120", "-o", folder.file("shot-{index}-{rt}.png")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const struct {
    const char* file;
    const char* caught;
    int64_t frame;
  } pictures[] = {{"shot-1-12000000.png", "caught at 0:01.2\n", 36},
                  {"shot-2-14500000.png", "caught at 0:01.45\n", 43},
                  {"shot-3-17000000.png", "caught at 0:01.7\n", 51},
                  {"shot-4-19500000.png", "caught at 0:01.95\n", 58},
                  {"shot-5-22000000.png", "caught at 0:02.2\n", 66}};
  std::vector<std::string> names;
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    names.push_back(p.file);
    EXPECT_NE(result.out.find(p.caught), std::string::npos) << result.out;
    ExpectPicture(folder.file(p.file), 160, 120,
                  ExpectedPicture(PatternFrame(p.frame, kPatternWidth, kPatternHeight), kPatternWidth,
                                  kPatternHeight, 160, 120));
  }
  EXPECT_EQ(folder.entries(), names);
  EXPECT_EQ(result.err, "") << "no progress line when the standard error is no terminal";
}

// A series that cannot write one of its pictures still names the ones it wrote.
TEST_F(ProgramTest, ASeriesThatStopsShortNamesThePicturesItWrote) {
  std::filesystem::create_directory(folder.file("s2.bmp"));  // in the way of the second picture
  const ProgramResult result = Run({"series", "--start", "1", "--every", "0.5", "--count", "3", "--size",
                                    "16x12", "-o", folder.file("s{index}.bmp")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("wrote " + folder.file("s1.bmp")), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("wrote 1 of 3 pictures"), std::string::npos) << result.err;
}

// The same frames stored as YUY2 and as UYVY give the same pictures, in snapshots and a series.
TEST_F(ProgramTest, RawYuy2AndUyvyFramesGiveThePicturesOfTheirFrames) {
  constexpr int32_t kWidth = 64, kHeight = 48, kFrames = 12;  // 25 frames per second: 0.04 s each
  std::vector<unsigned char> yuy2, uyvy;
  for (int i = 0; i < kFrames; ++i) {
    const std::vector<uint8_t> frame = PatternFrame(i * 11, kWidth, kHeight);
    yuy2.insert(yuy2.end(), frame.begin(), frame.end());
    for (size_t b = 0; b < frame.size(); b += 2) uyvy.insert(uyvy.end(), {frame[b + 1], frame[b]});
  }
  WriteFileBytes(folder.file("clip.yuy2"), yuy2);
  WriteFileBytes(folder.file("clip.uyvy"), uyvy);
  auto expected = [&](int frame, int32_t width, int32_t height) {
    return ExpectedPicture(PatternFrame(frame * 11, kWidth, kHeight), kWidth, kHeight, width, height);
  };

  for (const char* order : {"yuy2", "uyvy"}) {
    SCOPED_TRACE(order);
    std::vector<std::string> source = {folder.file(std::string("clip.") + order), "--input-size", "64x48",
                                       "--fps", "25"};
    if (std::string(order) == "uyvy") source.push_back("--uyvy");
    auto run = [&](std::vector<std::string> command) {
      command.insert(command.begin() + 1, source.begin(), source.end());
      return Run(command);
    };
    for (const char* mode : {"pool", "next", "keep"}) {
      SCOPED_TRACE(mode);
      const std::string file = folder.file(std::string(order) + "-" + mode + ".bmp");
      const ProgramResult result = run({"snap", "--at", "0.3", "--mode", mode, "-o", file});
      ASSERT_EQ(result.exitCode, 0) << result.err;
      ExpectPicture(file, kWidth, kHeight, expected(7, kWidth, kHeight));
    }
    const ProgramResult series = run({"series", "--start", "0.1", "--every", "0.12", "--count", "3", "--size",
                                      "32x24", "-o", folder.file(std::string(order) + "-{index}.bmp")});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const int frames[] = {2, 5, 8};  // 0.1, 0.22 and 0.34 s
    for (int i = 0; i < 3; ++i) {
      ExpectPicture(folder.file(std::string(order) + "-" + std::to_string(i + 1) + ".bmp"), 32, 24,
                    expected(frames[i], 32, 24));
    }
  }
}

// Each bad input gives its one-line message and exit code and leaves no picture behind.
struct BadInput {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the test's folder
  const char* message;
  int exitCode;
};

void PrintTo(const BadInput& c, std::ostream* out) {
  *out << c.name;
}

class BadInputTest : public ProgramTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithItsMessageAndNoFile) {
  const BadInput& c = GetParam();
  WriteFileBytes(folder.file("odd.yuv"), std::vector<unsigned char>(64 * 2 * 48 + 3, 0x80));
  WriteFileBytes(folder.file("two.yuv"), std::vector<unsigned char>(64 * 2 * 48 * 2, 0x80));
  WriteFileBytes(folder.file("junk.mkv"), std::vector<unsigned char>(4096, 0x5A));
  WriteFileBytes(folder.file("empty.mkv"), {});
  const std::vector<std::string> before = folder.entries();
  std::vector<std::string> arguments;
  for (const std::string& word : c.arguments) {
    arguments.push_back(word.rfind('@', 0) == 0 ? folder.file(word.substr(1)) : word);
  }
  const ProgramResult result = Run(arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(result.err.rfind("znsshot: ", 0), 0u) << result.err;
  EXPECT_EQ(folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    ::testing::Values(
        BadInput{"UnknownCommand", {"snapshot"}, "unknown command 'snapshot'", 2},
        BadInput{
            "UnknownOption", {"snap", "--quality", "9", "-o", "@a.bmp"}, "unknown option '--quality'", 2},
        BadInput{"BadSize", {"snap", "--size", "0x10", "-o", "@a.bmp"}, "bad size '0x10'", 2},
        BadInput{"BadTime", {"snap", "--at", "soon", "-o", "@a.bmp"}, "bad time 'soon'", 2},
        BadInput{
            "TimePastTheEnd", {"snap", "--at", "10", "-o", "@a.bmp"}, "past the end of the stream (0:10)", 2},
        BadInput{"SeriesPastTheEnd",
                 {"series", "--start", "9", "--every", "0.5", "--count", "3", "-o", "@s-{index}.bmp"},
                 "past the end of the stream",
                 2},
        BadInput{"UnknownPictureFormat", {"snap", "-o", "@a.gif"}, ".gif", 2},
        BadInput{"MissingFolder", {"snap", "-o", "@no/such/a.bmp"}, "the folder does not exist", 1},
        BadInput{
            "MissingRawFile", {"snap", "@none.yuv", "--input-size", "64x48", "-o", "@a.bmp"}, "none.yuv", 1},
        BadInput{"RawFileOfTheWrongSize",
                 {"snap", "@odd.yuv", "--input-size", "64x48", "-o", "@a.bmp"},
                 "is not a whole number of",
                 1},
        BadInput{"RawTimePastTheEnd",
                 {"snap", "@two.yuv", "--input-size", "64x48", "--at", "0.07", "-o", "@a.bmp"},
                 "time 0:00.07 is past the end of the stream",
                 2},
#ifdef _WIN32
        BadInput{"VideoFileOnWindows", {"snap", "@junk.mkv", "-o", "@a.bmp"}, "only raw frame files", 1}
#else
        BadInput{"UndecodableFile", {"snap", "@junk.mkv", "-o", "@a.bmp"}, "junk.mkv", 1},
        BadInput{"MissingVideoFile", {"snap", "@none.mkv", "-o", "@a.bmp"}, "none.mkv", 1},
        BadInput{"EmptyVideoFile", {"info", "@empty.mkv"}, "empty.mkv: the file is empty", 1}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

// Registered, the program creates the filter through CoCreateInstance and lists it; unregistered,
// it loads the module beside itself.
TEST_F(ProgramTest, CreatesTheRegisteredFilterByClassAndTheModuleBesideItOtherwise) {
  test::RegistrationTurn turn(test::kModuleRegistrationTurn);
  const std::string ours = "{57975C36-4EB0-4FC2-8344-BAC80A21C812}  Zenfor DuzaVoziRAV Filter";
  ProgramResult info = Run({"info"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("filter:         loaded from "), std::string::npos) << info.out;

  ASSERT_EQ(RegisterModule(), 0);
  UnregisterOnExit unregister(this);
  info = Run({"info"});
  EXPECT_NE(info.out.find("filter:         registered, created by CoCreateInstance"), std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("accepted:       YUY2 640x480, 333333 units per frame"), std::string::npos)
      << info.out;
  const ProgramResult filters = Run({"filters"});
  EXPECT_EQ(filters.exitCode, 0) << filters.err;
  EXPECT_NE(filters.out.find("* " + ours), std::string::npos) << filters.out;
  const std::string file = folder.file("registered.png");
  const ProgramResult snap = Run({"snap", "--at", "3.3", "-o", file});
  ASSERT_EQ(snap.exitCode, 0) << snap.err;
  ExpectPicture(file, kPatternWidth, kPatternHeight,
                ExpectedPicture(PatternFrame(99, kPatternWidth, kPatternHeight), kPatternWidth,
                                kPatternHeight, kPatternWidth, kPatternHeight));

  const ProgramResult removed = Run({"unregister"});
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
  info = Run({"info"});
  EXPECT_NE(info.out.find("filter:         loaded from "), std::string::npos) << info.out;
  EXPECT_EQ(Run({"filters"}).out.find(ours), std::string::npos);
}

#ifndef _WIN32

// The switch in the registry turns the filter's debug log on for the next run, on the standard error.
TEST_F(ProgramTest, TheLogSwitchSendsTheFiltersDebugLogToTheStandardError) {
  const std::string file = folder.file("logged.bmp");
  ProgramResult result = Run({"log", "on"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("DumpMSG = 1"), std::string::npos) << result.out;
  result = Run({"snap", "--at", "1", "-o", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("[ZNSShot][SnapShot4] EOS:1"), std::string::npos) << result.err;

  ASSERT_EQ(Run({"log", "off"}).exitCode, 0);
  result = Run({"snap", "--at", "1", "-o", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

TEST_F(ProgramTest, ASeriesShowsItsProgressOnATerminal) {
  const ProgramResult result = RunProgramOnTerminal(
      ZNSSHOT_PROGRAM,
      {"series", "--start", "2", "--every", "0.1", "--count", "3", "-o", folder.file("p{index}.bmp")},
      OutputFolder());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* line :
       {"\rseries: 1 of 3 written", "\rseries: 2 of 3 written", "\rseries: 3 of 3 written"}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
  }
  EXPECT_EQ(result.err.back(), '\n') << "the progress line ends when the series does";
}

// A lossless video made from the pattern: exact pictures from its start and after a seek to a key
// frame before the time (one every 10 frames), in each mode and in a series.
TEST_F(ProgramTest, ALosslessVideoGivesThePicturesOfItsFramesWithAndWithoutSeeking) {
  constexpr int32_t kWidth = 160, kHeight = 120;
  const std::string video = folder.file("clip.mkv");
  std::string error;
  ASSERT_TRUE(WritePatternVideo(
      video, {"ffv1", "matroska", AV_PIX_FMT_YUV422P, kWidth, kHeight, 45, {30, 1}, 10}, &error))
      << error;
  auto expected = [&](int64_t frame, int32_t width, int32_t height) {
    return ExpectedPicture(PatternFrame(frame, kWidth, kHeight), kWidth, kHeight, width, height);
  };
  const struct {
    std::vector<std::string> options;
    int64_t frame;
    int32_t width, height;
  } snaps[] = {{{"--mode", "pool"}, 0, kWidth, kHeight},
               {{"--mode", "next"}, 0, kWidth, kHeight},
               {{"--mode", "pool", "--at", "1.12", "--size", "80x60"}, 33, 80, 60},
               {{"--mode", "keep", "--at", "1.12"}, 33, kWidth, kHeight},
               {{"--mode", "next", "--at", "1.12"}, 33, kWidth, kHeight}};
  for (const auto& snap : snaps) {
    SCOPED_TRACE(::testing::PrintToString(snap.options));
    const std::string file = folder.file("video.bmp");
    std::vector<std::string> arguments = {"snap", video, "-o", file};
    arguments.insert(arguments.end(), snap.options.begin(), snap.options.end());
    const ProgramResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectPicture(file, snap.width, snap.height, expected(snap.frame, snap.width, snap.height));
  }
  const ProgramResult series = Run({"series", video, "--start", "0.51", "--every", "0.4", "--count", "3",
                                    "-o", folder.file("video-{index}.png")});
  ASSERT_EQ(series.exitCode, 0) << series.err;
  const int64_t frames[] = {15, 27, 39};
  for (int i = 0; i < 3; ++i) {
    ExpectPicture(folder.file("video-" + std::to_string(i + 1) + ".png"), kWidth, kHeight,
                  expected(frames[i], kWidth, kHeight));
  }
}

// Files of uneven frame lengths: at a time just before a frame starts, the frame before it is
// showing, in every mode and in a series.
TEST_F(ProgramTest, AFrameShowsUntilTheNextOneStartsInFilesOfUnevenFrameLengths) {
  constexpr int32_t kWidth = 64, kHeight = 48;
  auto expected = [&](int64_t frame) {
    return ExpectedPicture(PatternFrame(frame, kWidth, kHeight), kWidth, kHeight, kWidth, kHeight);
  };
  // 100 ns units as a time the program takes: milliseconds with four decimals.
  auto timeText = [](int64_t units) {
    const std::string decimals = std::to_string(10'000 + units % 10'000).substr(1);
    return std::to_string(units / 10'000) + "." + decimals + "ms";
  };
  for (const UnevenVideo& uneven : UnevenVideos(kWidth, kHeight, 70)) {
    SCOPED_TRACE(uneven.name);
    const std::string video = folder.file(std::string(uneven.name) + ".mkv");
    std::string error;
    ASSERT_TRUE(WritePatternVideo(video, uneven.format, &error)) << error;
    for (int64_t frame : {1, 6, 37}) {
      const std::string at = timeText(uneven.startOf(frame + 1) - 1'000);
      for (const char* mode : {"pool", "keep", "next"}) {
        SCOPED_TRACE(std::string(mode) + " at " + at);
        const std::string file = folder.file("uneven.bmp");
        const ProgramResult result = Run({"snap", video, "--mode", mode, "--at", at, "-o", file});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        ExpectPicture(file, kWidth, kHeight, expected(frame));
      }
    }
    // Catch times one interval apart, each just before a frame starts: 160 ms holds two frames of
    // the first file, and 1.001 s thirty of the second exactly.
    const int64_t every = std::string(uneven.name) == "ntsc" ? 10'010'000 : 1'600'000;
    const ProgramResult series = Run({"series", video, "--start", timeText(uneven.startOf(7) - 1'000),
                                      "--every", timeText(every), "--count", "3", "-o",
                                      folder.file(std::string(uneven.name) + "-{index}.bmp")});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const int64_t perInterval = std::string(uneven.name) == "ntsc" ? 30 : 2;
    for (int64_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("series picture " + std::to_string(k + 1));
      ExpectPicture(folder.file(std::string(uneven.name) + "-" + std::to_string(k + 1) + ".bmp"), kWidth,
                    kHeight, expected(6 + k * perInterval));
    }
  }
}

// A Matroska file whose video starts 10 s into it: the user sees and is held to the video's own 3 s.
TEST_F(ProgramTest, AVideoStartingLateInItsFileShowsAndKeepsItsOwnLength) {
  const std::string video = folder.file("late.mkv");
  std::string error;
  VideoFormat format{"ffv1", "matroska", AV_PIX_FMT_YUV420P, 64, 48, 75, {25, 1}, 1};
  format.stampOf = [](int i) { return int64_t{250} + i; };
  ASSERT_TRUE(WritePatternVideo(video, format, &error)) << error;
  const ProgramResult info = Run({"info", video});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("duration:       0:03\n"), std::string::npos) << info.out;
  const ProgramResult past = Run({"snap", video, "--at", "5", "-o", folder.file("past.bmp")});
  EXPECT_EQ(past.exitCode, 2) << past.err;
  EXPECT_NE(past.err.find("past the end of the stream (0:03)"), std::string::npos) << past.err;
}

// A raw MPEG-4 stream has no length on record: it still plays up to the time asked for, and every
// mode takes the same frame there.
TEST_F(ProgramTest, AStreamOfUnknownLengthPlaysUpToTheTime) {
  const std::string video = folder.file("clip.m4v");
  std::string error;
  ASSERT_TRUE(
      WritePatternVideo(video, {"mpeg4", "m4v", AV_PIX_FMT_YUV420P, 160, 120, 45, {30, 1}, 10}, &error))
      << error;
  std::vector<std::vector<unsigned char>> atStart, later;
  for (const char* mode : {"pool", "keep", "next"}) {
    for (const char* at : {"0", "1.12"}) {
      SCOPED_TRACE(std::string(mode) + " at " + at);
      const std::string file = folder.file("picture.bmp");
      const ProgramResult result = Run({"snap", video, "--mode", mode, "--at", at, "-o", file});
      ASSERT_EQ(result.exitCode, 0) << result.err;
      (std::string(at) == "0" ? atStart : later).push_back(ReadFileBytes(file));
    }
  }
  for (size_t i = 1; i < later.size(); ++i) {
    EXPECT_EQ(atStart[i], atStart[0]);
    EXPECT_EQ(later[i], later[0]);
  }
  EXPECT_NE(atStart[0], later[0]) << "the pattern moves";
}

#endif

}  // namespace
}  // namespace znsshot::testing
