// znsshot_program_test.cpp: the znsshot program run as a user runs it: snapshots of the test
// pattern and of raw frame files in each mode, a series, bad command lines, registration and, on
// Linux, a lossless video file and the debug log switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/image/canvas_text.h"
#include "host/image/contact_sheet.h"
#include "host/picture_reader.h"
#include "host/temp_folder.h"
#include "program_pictures.h"
#include "program_run.h"
#include "support/registration_turn.h"
#include "support/temp_registry.h"

#ifndef _WIN32
#include <nlohmann/json.hpp>

#include "video_file_writer.h"
#endif

namespace znsshot::testing {
namespace {

// Starts the built program as a separate process and judges it by its exit code, its two output
// streams and the files it leaves. The fixture gives each test a folder, a neighbouring output
// folder and a registry object; Run starts the program with them, and ExpectPicture decodes a
// written file and compares it with a picture computed from the pattern frame that should have
// been caught. Snapshots and refused inputs are driven by tables, the other cases by tests of
// their own. Pictures of the built-in pattern are computed from frames of this width and height,
// then brought to the size asked for.
constexpr int32_t kPatternWidth = 640;
constexpr int32_t kPatternHeight = 480;

class ProgramTest : public ::testing::Test {
 protected:
  // Registration as a user does it: regsvr32 under Windows, the program's own command elsewhere.
  int RegisterModule() {
#ifdef _WIN32
    const std::string program = NativePath(ZNSSHOT_PROGRAM);
    // Keeps the path up to and including the last backslash, so the module is looked for beside
    // the program. With no backslash, npos + 1 wraps to 0 and the bare module name is left.
    const std::string module = program.substr(0, program.find_last_of('\\') + 1) + "znsshot.ax";
    return RunProgram("regsvr32.exe", {"/s", module}, OutputFolder()).exitCode;
#else
    return Run({"register"}).exitCode;
#endif
  }
  // Undoes a registration when a test ends, also when a failed ASSERT returns early. It ignores
  // the exit code, so running it after an explicit unregister does not fail the test.
  struct UnregisterOnExit {
    explicit UnregisterOnExit(ProgramTest* test) : test(test) {}
    ~UnregisterOnExit() { test->Run({"unregister"}); }
    ProgramTest* test;
  };

  ProgramTest() {
    // Must exist before the first Run, which hands it to RunProgram.
    std::filesystem::create_directories(OutputFolder());
  }
  ~ProgramTest() override {
    std::error_code ignored;
    // This body runs before the members are destroyed, so folder still holds the path that
    // OutputFolder needs.
    std::filesystem::remove_all(OutputFolder(), ignored);
  }

  // The program's output goes beside the test's folder: a process it starts (Wine's services) may
  // hold the files open for a while, and the folder is to show only what the program wrote.
  std::string OutputFolder() const {
    return m_folder.path().string() + "-output";
  }

  ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(ZNSSHOT_PROGRAM, arguments, OutputFolder());
  }

  // Runs the program, which must succeed, and compares the picture it wrote with `expected`.
  void ExpectPicture(const std::string& file, int32_t width, int32_t height,
                     const std::vector<uint8_t>& expected) {
    DecodedPicture picture;
    std::string error;
    // A failed ASSERT leaves this helper alone: the calling test goes on to its next check.
    ASSERT_TRUE(ReadPictureFile(file, &picture, &error)) << error;
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not every byte of
    // two pictures.
    EXPECT_TRUE(picture.bgr == expected) << file << " differs from the expected picture";
  }

  // The picture in `file` (any format) is the pattern frame `frame` at width x height: exactly for
  // .bmp and .png; for a lossy format within a small mean difference, and nearer to that frame than
  // to the frames before and after it.
  // The pattern's frames are patternWidth x patternHeight.
  void ExpectPatternFrame(const std::string& file, int64_t frame, int32_t width, int32_t height,
                          int32_t patternWidth = kPatternWidth, int32_t patternHeight = kPatternHeight) {
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPictureFile(file, &picture, &error)) << error;
    ExpectPatternFrame(picture, frame, width, height, !(file.ends_with(".bmp") || file.ends_with(".png")),
                       patternWidth, patternHeight);
  }
  void ExpectPatternFrame(const DecodedPicture& picture, int64_t frame, int32_t width, int32_t height,
                          bool lossy, int32_t patternWidth = kPatternWidth,
                          int32_t patternHeight = kPatternHeight) {
    auto expected = [&](int64_t index) {
      return ExpectedPicture(PatternFrame(index, patternWidth, patternHeight), patternWidth, patternHeight,
                             width, height);
    };
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    if (!lossy) {
      EXPECT_TRUE(picture.bgr == expected(frame)) << "the picture differs from pattern frame " << frame;
      return;
    }
    const double difference = MeanDifference(picture.bgr, expected(frame));
    EXPECT_LT(difference, 8.0);
    for (int64_t neighbour : {frame - 1, frame + 1}) {
      if (neighbour >= 0) {
        EXPECT_LT(difference, MeanDifference(picture.bgr, expected(neighbour))) << neighbour;
      }
    }
  }
  static double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
    return sum / static_cast<double>(a.size());
  }

  // A command line and the pattern frames of the pictures it writes, in order.
  struct FramesOfRun {
    std::vector<std::string> arguments;
    std::vector<int64_t> frames;
  };
  // Runs each case with `more` arguments (which size the pictures at half the pattern's width and
  // height) and its pictures named t-{index}.bmp, and checks every picture against the frames of a
  // pattern of patternWidth x patternHeight.
  void ExpectFramesOfRuns(const std::vector<FramesOfRun>& cases, const std::vector<std::string>& more,
                          int32_t patternWidth, int32_t patternHeight) {
    for (const FramesOfRun& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.arguments));
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), more.begin(), more.end());
      arguments.insert(arguments.end(), {"-o", m_folder.file("t-{index}.bmp")});
      const ProgramResult result = Run(arguments);
      ASSERT_EQ(result.exitCode, 0) << result.err;
      for (size_t i = 0; i < c.frames.size(); ++i) {
        ExpectPatternFrame(m_folder.file("t-" + std::to_string(i + 1) + ".bmp"), c.frames[i],
                           patternWidth / 2, patternHeight / 2, patternWidth, patternHeight);
      }
    }
  }

  TempRegistry m_registry;  // Linux: the program inherits a registry of the test's own
  TempFolder m_folder;
};

// A picture of the test pattern at a time, in each mode, at its own size and scaled.
struct SnapCase {
  const char* name;
  // Put between the command word and "-o"; empty tests the program's defaults.
  std::vector<std::string> options;
  int64_t frame;  // the pattern frame whose interval holds the time
  // The size the written picture must have, which is the pattern's own when options hold no
  // "--size".
  int32_t width, height;
  const char* file;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its
// messages.
void PrintTo(const SnapCase& c, std::ostream* out) {
  *out << c.name;
}

class SnapTest : public ProgramTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapTest, WritesThePictureOfThePatternFrameAtTheTime) {
  const SnapCase& c = GetParam();
  const std::string file = m_folder.file(c.file);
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

// The expected frame is the time divided by the frame length of 333333 units of 100 ns, rounded
// down. For 2.51 s that is 25100000 / 333333 = 75.3, so frame 75; 9.99 s gives 299.7, so frame
// 299, and 4990 ms gives 149.7, so frame 149. One second is 30.00003 frames, just inside frame 30.
// The last row also covers the "--mode=next" spelling and a time in milliseconds.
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

// Every format of the table holds the frame asked for; a lower quality gives a smaller file.
TEST_F(ProgramTest, EachPictureFormatHoldsTheFrameAtTheTime) {
  std::vector<std::string> names = {"at.png", "at.jpg", "at.JPEG", "low.jpg"};
#ifndef _WIN32
  names.insert(names.end(), {"at.webp", "low.webp"});
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<std::string> arguments = {
        "snap", "--at", "2.51", "--size", "320x240", "-o", m_folder.file(name)};
    if (name.starts_with("low")) arguments.insert(arguments.end(), {"--quality", "20"});
    const ProgramResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectPatternFrame(m_folder.file(name), 75, 320, 240);
  }
#ifndef _WIN32  // Wine's JPEG encoder takes the quality option and encodes at one quality whatever it says
  EXPECT_LT(ReadFileBytes(m_folder.file("low.jpg")).size(), ReadFileBytes(m_folder.file("at.jpg")).size());
#endif
}

// Each form of a time names its frame of the 10 s pattern (300 frames, 30 a second), in snapshots
// and as the start of a series.
TEST_F(ProgramTest, EveryTimeFormNamesItsFrame) {
  ExpectFramesOfRuns({{{"snap", "--at", "50%"}, {150}},
                      {{"snap", "--at", "12.5%"}, {37}},
                      {{"snap", "--at", "100%"}, {299}},
                      {{"snap", "--at", "-5"}, {150}},
                      {{"snap", "--at", "-0:00.1", "--mode", "next"}, {297}},
                      {{"snap", "--frame", "45"}, {45}},
                      {{"snap", "--frame", "299", "--mode", "keep"}, {299}},
                      {{"series", "--start", "90%", "--every", "0.5", "--count", "2"}, {270, 285}},
                      {{"series", "--start", "-1", "--every", "0.5", "--count", "2"}, {270, 285}},
                      {{"series", "--frame", "30", "--every", "1", "--count", "2"}, {30, 60}},
                      {{"series", "--count", "4", "--spread"}, {37, 112, 187, 262}},
                      {{"series", "--count", "3", "--spread"}, {50, 150, 250}}},
                     {"--size", "320x240"}, kPatternWidth, kPatternHeight);
}

// Several inputs each give their pictures, named by {name}; a broken one is reported, the rest go on,
// and the run fails with a summary.
TEST_F(ProgramTest, SeveralInputsEachGiveTheirPicturesAndABrokenOneIsReported) {
  constexpr int32_t kWidth = 64, kHeight = 48;
  std::vector<unsigned char> frames;
  for (int i = 0; i < 10; ++i) {
    const std::vector<uint8_t> frame = PatternFrame(i * 7, kWidth, kHeight);
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  WriteFileBytes(m_folder.file("first.yuv"), frames);
  WriteFileBytes(m_folder.file("broken.yuv"), std::vector<unsigned char>(100, 0));
  WriteFileBytes(m_folder.file("last.yuv"),
                 std::vector<unsigned char>(frames.begin() + kWidth * kHeight * 2 * 3, frames.end()));
  const std::string out = m_folder.path().string() + "/out";
  std::filesystem::create_directory(out);
  ProgramResult result =
      Run({"snap", m_folder.file("first.yuv"), m_folder.file("broken.yuv"), m_folder.file("last.yuv"),
           "--input-size", "64x48", "--fps", "10", "--at", "0.25", "-o", out + "/{name}-{ms}.bmp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("znsshot: 1 of 3 inputs failed: " + m_folder.file("broken.yuv")),
            std::string::npos)
      << result.err;
  auto expected = [&](int64_t frame) {
    return ExpectedPicture(PatternFrame(frame * 7, kWidth, kHeight), kWidth, kHeight, kWidth, kHeight);
  };
  ExpectPicture(out + "/first-250.bmp", kWidth, kHeight, expected(2));
  ExpectPicture(out + "/last-250.bmp", kWidth, kHeight, expected(5));
  result =
      Run({"series", m_folder.file("first.yuv"), m_folder.file("last.yuv"), "--input-size", "64x48", "--fps",
           "10", "--start", "0", "--every", "0.5", "--count", "2", "-o", out + "/{name}-{index}.bmp"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  ExpectPicture(out + "/first-2.bmp", kWidth, kHeight, expected(5));
  ExpectPicture(out + "/last-2.bmp", kWidth, kHeight, expected(8));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"first-1.bmp", "first-2.bmp", "first-250.bmp", "last-1.bmp",
                                             "last-2.bmp", "last-250.bmp"}));
}

// -n keeps a file that is there and writes the ones that are not; the run succeeds.
TEST_F(ProgramTest, NoClobberKeepsExistingFilesAndWritesNewOnes) {
  WriteFileBytes(m_folder.file("old.png"), {'o', 'l', 'd'});
  WriteFileBytes(m_folder.file("s-2.png"), {'o', 'l', 'd'});
  ProgramResult result = Run({"snap", "--at", "1", "-n", "-o", m_folder.file("old.png")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("skipped " + m_folder.file("old.png") + ": it exists already"), std::string::npos)
      << result.out;
  result = Run({"snap", "--at", "1", "--no-clobber", "--size", "64x48", "-o", m_folder.file("new.png")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  ExpectPatternFrame(m_folder.file("new.png"), 30, 64, 48);
  result = Run({"series", "--start", "1", "--every", "1", "--count", "3", "-n", "--size", "64x48", "-o",
                m_folder.file("s-{index}.png")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("skipped " + m_folder.file("s-2.png")), std::string::npos) << result.out;
  ExpectPatternFrame(m_folder.file("s-1.png"), 30, 64, 48);
  ExpectPatternFrame(m_folder.file("s-3.png"), 90, 64, 48);
  EXPECT_EQ(ReadFileBytes(m_folder.file("old.png")), (std::vector<unsigned char>{'o', 'l', 'd'}));
  EXPECT_EQ(ReadFileBytes(m_folder.file("s-2.png")), (std::vector<unsigned char>{'o', 'l', 'd'}));
  EXPECT_EQ(m_folder.entries(),
            (std::vector<std::string>{"new.png", "old.png", "s-1.png", "s-2.png", "s-3.png"}));
}

TEST_F(ProgramTest, ASeriesWritesOneFilePerCatchTimeWithItsFrame) {
  const ProgramResult result = Run({"series", "--start", "1.2", "--every", "0.25", "--count", "5", "--size",
                                    "160x120", "-o", m_folder.file("shot-{index}-{rt}.png")});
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
    ExpectPicture(m_folder.file(p.file), 160, 120,
                  ExpectedPicture(PatternFrame(p.frame, kPatternWidth, kPatternHeight), kPatternWidth,
                                  kPatternHeight, 160, 120));
  }
  EXPECT_EQ(m_folder.entries(), names);
  EXPECT_EQ(result.err, "") << "no progress line when the standard error is no terminal";
}

// A series that cannot write one of its pictures says why, stops there and still names the ones it
// wrote, although the stream would have gone on for long.
// A contact sheet of the pattern, 10 s long: the frames showing at 1.25, 3.75, 6.25 and 8.75 s in a
// 2 x 2 grid, laid out as the sheet's layout says, each labelled in its corner.
TEST_F(ProgramTest, ASheetOfThePatternShowsTheFramesAtTheMiddlesOfItsParts) {
  const std::string file = m_folder.file("pattern-sheet.png");
  const ProgramResult result = Run({"sheet", "--grid", "2x2", "--width", "400", "-o", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::string error;
  const std::optional<image::SheetLayout> layout =
      image::PlanSheet(400, 2, 2, kPatternWidth, kPatternHeight, &error);
  ASSERT_TRUE(layout) << error;
  DecodedPicture sheet;
  ASSERT_TRUE(ReadPictureFile(file, &sheet, &error)) << error;
  ASSERT_EQ(sheet.width, 400);
  ASSERT_EQ(sheet.height, layout->height);
  const image::LabelSize label = image::MeasureLabel("0:00:00", layout->labelScale);
  const int64_t frames[] = {37, 112, 187, 262};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("tile " + std::to_string(i));
    const std::vector<uint8_t> tile =
        CutTile(sheet, layout->TileX(i), layout->TileY(i), layout->tileWidth, layout->tileHeight);
    const std::vector<uint8_t> expected =
        ExpectedPicture(PatternFrame(frames[i], kPatternWidth, kPatternHeight), kPatternWidth, kPatternHeight,
                        layout->tileWidth, layout->tileHeight);
    EXPECT_EQ(DifferencesOutsideTheLabel(tile, expected, layout->tileWidth, layout->tileHeight, label.width,
                                         label.height),
              0u);
    EXPECT_NE(tile, expected) << "the label is drawn";
  }
}

TEST_F(ProgramTest, ASeriesThatStopsShortNamesThePicturesItWrote) {
  std::filesystem::create_directory(m_folder.file("s002.bmp"));  // in the way of the second picture
  const ProgramResult result = Run({"series", "--start", "1", "--every", "0.05", "--count", "150", "--size",
                                    "16x12", "-o", m_folder.file("s{index}.bmp")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("wrote " + m_folder.file("s001.bmp")), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "znsshot: cannot write " + m_folder.file("s002.bmp") +
                            ": a folder has that name; wrote 1 of 150 pictures\n");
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
  WriteFileBytes(m_folder.file("clip.yuy2"), yuy2);
  WriteFileBytes(m_folder.file("clip.uyvy"), uyvy);
  auto expected = [&](int frame, int32_t width, int32_t height) {
    return ExpectedPicture(PatternFrame(frame * 11, kWidth, kHeight), kWidth, kHeight, width, height);
  };

  for (const char* order : {"yuy2", "uyvy"}) {
    SCOPED_TRACE(order);
    std::vector<std::string> source = {m_folder.file(std::string("clip.") + order), "--input-size", "64x48",
                                       "--fps", "25"};
    if (std::string(order) == "uyvy") source.push_back("--uyvy");
    auto run = [&](std::vector<std::string> command) {
      command.insert(command.begin() + 1, source.begin(), source.end());
      return Run(command);
    };
    for (const char* mode : {"pool", "next", "keep"}) {
      SCOPED_TRACE(mode);
      const std::string file = m_folder.file(std::string(order) + "-" + mode + ".bmp");
      const ProgramResult result = run({"snap", "--at", "0.3", "--mode", mode, "-o", file});
      ASSERT_EQ(result.exitCode, 0) << result.err;
      ExpectPicture(file, kWidth, kHeight, expected(7, kWidth, kHeight));
    }
    const ProgramResult series = run({"series", "--start", "0.1", "--every", "0.12", "--count", "3", "--size",
                                      "32x24", "-o", m_folder.file(std::string(order) + "-{index}.bmp")});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const int frames[] = {2, 5, 8};  // 0.1, 0.22 and 0.34 s
    for (int i = 0; i < 3; ++i) {
      ExpectPicture(m_folder.file(std::string(order) + "-" + std::to_string(i + 1) + ".bmp"), 32, 24,
                    expected(frames[i], 32, 24));
    }
  }
}

// File names beyond the system's ANSI code page (on Windows, Western European's cp1252 under Wine):
// a raw file and a picture named in Chinese and in Latin with accents, through the command line,
// the source, the picture's file and the message that names it.
TEST_F(ProgramTest, NamesOfAnyCharactersReachTheFilesAndTheMessages) {
  constexpr int32_t kWidth = 64, kHeight = 48;
  const std::filesystem::path input = m_folder.path() / u8"視頻 ünï.yuy2";
  const std::filesystem::path output = m_folder.path() / u8"圖-ø.bmp";
  const auto utf8 = [](const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  };
  std::vector<unsigned char> frames;
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> frame = PatternFrame(i, kWidth, kHeight);
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));

  const ProgramResult result = Run({"snap", utf8(input), "--input-size", "64x48", "--fps", "25", "--at",
                                    "0.05", "-o", NativePath(utf8(output))});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find(NativePath(utf8(output))), std::string::npos) << result.out;
  // The picture reader takes the system's names: the test reads the file under a plain one.
  const std::string plain = m_folder.file("plain.bmp");
  std::filesystem::rename(output, plain);
  ExpectPicture(plain, kWidth, kHeight,
                ExpectedPicture(PatternFrame(1, kWidth, kHeight), kWidth, kHeight, kWidth, kHeight));
}

// Each bad input gives its one-line message and exit code and leaves no picture behind.
struct BadInput {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the test's folder
  // A part of the error output, not the whole of it.
  const char* message;
  // In the table, 2 goes with words or times that cannot be accepted and 1 with files or folders
  // that cannot be used.
  int exitCode;
};

void PrintTo(const BadInput& c, std::ostream* out) {
  *out << c.name;
}

class BadInputTest : public ProgramTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithItsMessageAndNoFile) {
  const BadInput& c = GetParam();
  WriteFileBytes(m_folder.file("odd.yuv"), std::vector<unsigned char>(64 * 2 * 48 + 3, 0x80));
  WriteFileBytes(m_folder.file("two.yuv"), std::vector<unsigned char>(64 * 2 * 48 * 2, 0x80));
  WriteFileBytes(m_folder.file("junk.mkv"), std::vector<unsigned char>(4096, 0x5A));
  WriteFileBytes(m_folder.file("empty.mkv"), {});
  const std::vector<std::string> before = m_folder.entries();
  std::vector<std::string> arguments;
  for (const std::string& word : c.arguments) {
    arguments.push_back(word.rfind('@', 0) == 0 ? m_folder.file(word.substr(1)) : word);
  }
  const ProgramResult result = Run(arguments);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(result.err.rfind("znsshot: ", 0), 0u) << result.err;
  EXPECT_EQ(m_folder.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    ::testing::Values(
        BadInput{"UnknownCommand", {"snapshot"}, "unknown command 'snapshot'", 2},
        BadInput{
            "UnknownOption", {"snap", "--colour", "red", "-o", "@a.bmp"}, "unknown option '--colour'", 2},
        BadInput{"QualityOfZero", {"snap", "--quality", "0", "-o", "@a.jpg"}, "bad quality '0'", 2},
        BadInput{"QualityOfALosslessFormat",
                 {"snap", "--quality", "50", "-o", "@a.png"},
                 "--quality is for .jpg and .webp pictures",
                 2},
        BadInput{"NameMissingWithSeveralInputs",
                 {"snap", "pattern", "@two.yuv", "--at", "0", "-o", "@a-{ms}.png"},
                 "with several inputs the output pattern needs {name}",
                 2},
        BadInput{"StandardOutputFormatUnknown",
                 {"snap", "-o", "-", "--format", "gif"},
                 "bad format 'gif' for --format (bmp, png, jpg or webp)",
                 2},
        BadInput{"StandardOutputForASeries",
                 {"series", "--start", "0", "--every", "1", "--count", "2", "-o", "-"},
                 "-o - writes one picture to the standard output",
                 2},
        BadInput{"FramePastTheEnd",
                 {"snap", "--frame", "300", "-o", "@a.bmp"},
                 "frame 300 is past the end of the stream (300 frames)",
                 2},
        BadInput{"TimeBeforeTheStart",
                 {"snap", "--at", "-10.5", "-o", "@a.bmp"},
                 "time -0:10.5 is before the start of the stream",
                 2},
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
        BadInput{"UndecodableFile", {"snap", "@junk.mkv", "-o", "@a.bmp"}, "junk.mkv", 1},
#ifdef _WIN32
        BadInput{
            "WebpOnWindows", {"snap", "-o", "@a.webp"}, "WebP pictures are not available on this system", 1},
        BadInput{
            "MissingVideoFile", {"snap", "@none.mkv", "-o", "@a.bmp"}, "none.mkv: the file does not exist", 1}
#else
        BadInput{"MissingVideoFile", {"snap", "@none.mkv", "-o", "@a.bmp"}, "none.mkv", 1},
        BadInput{"EmptyVideoFile", {"info", "@empty.mkv"}, "empty.mkv: the file is empty", 1}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

// -o - writes the picture, whole and alone and byte for byte (binary on Windows), into a pipe (on
// Windows into a file), in the format --format names (png by default).
TEST_F(ProgramTest, TheStandardOutputTakesOnePictureIntoAPipe) {
  const struct {
    std::vector<std::string> format;
    bool lossy;
  } cases[] = {{{}, false},
               {{"--format", "bmp"}, false},
               {{"--format", "JPEG"}, true},
#ifndef _WIN32
               {{"--format", "webp"}, true}
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.format));
    std::vector<std::string> arguments = {"snap", "--at", "3.3", "--size", "160x120", "-o", "-"};
    arguments.insert(arguments.end(), c.format.begin(), c.format.end());
#ifdef _WIN32
    const ProgramResult result = RunProgram(ZNSSHOT_PROGRAM, arguments, OutputFolder(), false);
#else
    const ProgramResult result = RunProgramIntoPipe(ZNSSHOT_PROGRAM, arguments, OutputFolder());
#endif
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string file = m_folder.file(c.format.empty() ? "piped.png" : "piped." + c.format[1]);
    WriteFileBytes(file, std::vector<unsigned char>(result.out.begin(), result.out.end()));
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(ReadPictureFile(file, &picture, &error)) << error;
    ExpectPatternFrame(picture, 99, 160, 120, c.lossy);
  }
}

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
  const std::string file = m_folder.file("registered.png");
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
  const std::string file = m_folder.file("logged.bmp");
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

// Bad inputs that only a terminal shows: a picture is not for the terminal's screen.
TEST_F(ProgramTest, TheStandardOutputOnATerminalIsRefused) {
  const ProgramResult result =
      RunProgramOnTerminal(ZNSSHOT_PROGRAM, {"snap", "-o", "-", "--format", "jpg"}, OutputFolder(), true);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(
      result.err.find("znsshot: the standard output is a terminal, which shows no picture: send it to a "
                      "file or a pipe (-o - > shot.jpg)"),
      std::string::npos)
      << result.err;
  EXPECT_TRUE(m_folder.entries().empty());
}

// Seconds in JSON as 100 ns units, exactly as the program wrote them.
int64_t Units(const nlohmann::json& seconds) {
  return std::llround(seconds.get<double>() * 1e7);
}

// The start of pattern frame i: 30 frames a second, in whole units.
int64_t PatternFrameStart(int64_t i) {
  return i * 10'000'000 / 30;
}

// With --json each picture is one object on the standard output, the person's lines go to the standard
// error, and the frame's start and end are the times of the sample the filter took the picture from:
// in a series those its own debug log reports for the sample it caught, in each snapshot mode those of
// the frame showing at the time.
TEST_F(ProgramTest, JsonLinesCarryEachPictureAndTheFrameTheFilterSaw) {
  ASSERT_EQ(Run({"log", "on"}).exitCode, 0);
  ProgramResult result = Run({"series", "--count", "3", "--spread", "--json", "--size", "32x24", "-o",
                              m_folder.file("j-{index}.png")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The filter's log: "Current time" and "Stop time" of each sample, "Catched  at time = C" when the
  // series takes it.
  std::map<int64_t, std::pair<int64_t, int64_t>> caught;
  int64_t start = 0, stop = 0;
  std::istringstream log(result.err);
  for (std::string line; std::getline(log, line);) {
    long long value = 0;
    if (std::sscanf(line.c_str(), "[ZNSShot][Transform] Current time : %lld", &value) == 1) start = value;
    if (std::sscanf(line.c_str(), "[ZNSShot][Transform] Stop time : %lld", &value) == 1) stop = value;
    if (std::sscanf(line.c_str(), "[VIduz] Transform() Catched  at time = %lld", &value) == 1) {
      caught[value] = {start, stop};
    }
  }
  ASSERT_EQ(caught.size(), 3u) << result.err;
  std::istringstream out(result.out);
  int index = 0;
  for (std::string line; std::getline(out, line); ++index) {
    SCOPED_TRACE(line);
    const nlohmann::json picture = nlohmann::json::parse(line);
    ASSERT_LT(index, 3);
    EXPECT_EQ(picture["path"], m_folder.file("j-" + std::to_string(index + 1) + ".png"));
    const int64_t time = Units(picture["time"]);
    EXPECT_EQ(time, (2 * index + 1) * 100'000'000 / 6);  // the middles of three equal parts of 10 s
    ASSERT_TRUE(caught.contains(time));
    EXPECT_EQ(Units(picture["frame_start"]), caught[time].first);
    EXPECT_EQ(Units(picture["frame_end"]), caught[time].second);
    EXPECT_EQ(picture["width"], 32);
    EXPECT_EQ(picture["height"], 24);
    EXPECT_EQ(picture["mode"], "series");
    EXPECT_NE(result.err.find("wrote " + m_folder.file("j-" + std::to_string(index + 1) + ".png")),
              std::string::npos);
  }
  EXPECT_EQ(index, 3);
  ASSERT_EQ(Run({"log", "off"}).exitCode, 0);

  for (const char* mode : {"pool", "keep", "next"}) {
    SCOPED_TRACE(mode);
    result = Run(
        {"snap", "--at", "2.51", "--mode", mode, "--json", "--size", "32x24", "-o", m_folder.file("j.bmp")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    const nlohmann::json picture = nlohmann::json::parse(result.out);
    EXPECT_EQ(picture["path"], m_folder.file("j.bmp"));
    EXPECT_EQ(Units(picture["time"]), 25'100'000);
    EXPECT_EQ(Units(picture["frame_start"]), PatternFrameStart(75));
    EXPECT_EQ(Units(picture["frame_end"]), PatternFrameStart(76));
    EXPECT_EQ(picture["mode"], mode);
    EXPECT_NE(result.err.find("wrote " + m_folder.file("j.bmp")), std::string::npos) << result.err;
  }

  result = Run({"info", "--json"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const nlohmann::json info = nlohmann::json::parse(result.out);
  EXPECT_EQ(info["source"], "test pattern");
  EXPECT_EQ(info["width"], 640);
  EXPECT_EQ(info["height"], 480);
  EXPECT_EQ(Units(info["frame_duration"]), 333'333);
  EXPECT_EQ(Units(info["duration"]), 100'000'000);
  EXPECT_EQ(info["accepted"], "YUY2 640x480, 333333 units per frame");
  EXPECT_EQ(info["video_width"], 640);
}

// Finding frame N decodes every frame before it: a terminal sees how far that has got.
TEST_F(ProgramTest, ASnapshotByFrameNumberShowsTheCountOnATerminal) {
  const ProgramResult result = RunProgramOnTerminal(
      ZNSSHOT_PROGRAM, {"snap", "--frame", "250", "--size", "16x12", "-o", m_folder.file("f.bmp")},
      OutputFolder());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string last = "\rcounting frames: 251 of 251";
  const size_t at = result.err.find(last);
  ASSERT_NE(at, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find_first_of("\r\n", at + last.size()), at + last.size()) << "the line ends";
}

TEST_F(ProgramTest, ASeriesShowsItsProgressOnATerminal) {
  const ProgramResult result = RunProgramOnTerminal(
      ZNSSHOT_PROGRAM,
      {"series", "--start", "2", "--every", "0.1", "--count", "3", "-o", m_folder.file("p{index}.bmp")},
      OutputFolder());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* line :
       {"\rseries: 1 of 3 written", "\rseries: 2 of 3 written", "\rseries: 3 of 3 written"}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
  }
  EXPECT_EQ(result.err.back(), '\n') << "the progress line ends when the series does";
}

// A lossless video made from the pattern: exact pictures from its start and after a seek to a key
// frame before the time (one every 10 frames), in each mode and in a series; and, as it is known to
// be 45 frames (1.5 s) long, at every form of a time, --frame counting the frames as they are decoded.
TEST_F(ProgramTest, ALosslessVideoGivesThePicturesOfItsFramesWithAndWithoutSeeking) {
  constexpr int32_t kWidth = 160, kHeight = 120;
  const std::string video = m_folder.file("clip.mkv");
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
    const std::string file = m_folder.file("video.bmp");
    std::vector<std::string> arguments = {"snap", video, "-o", file};
    arguments.insert(arguments.end(), snap.options.begin(), snap.options.end());
    const ProgramResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectPicture(file, snap.width, snap.height, expected(snap.frame, snap.width, snap.height));
  }
  const ProgramResult series = Run({"series", video, "--start", "0.51", "--every", "0.4", "--count", "3",
                                    "-o", m_folder.file("video-{index}.png")});
  ASSERT_EQ(series.exitCode, 0) << series.err;
  const int64_t frames[] = {15, 27, 39};
  for (int i = 0; i < 3; ++i) {
    ExpectPicture(m_folder.file("video-" + std::to_string(i + 1) + ".png"), kWidth, kHeight,
                  expected(frames[i], kWidth, kHeight));
  }
  ExpectFramesOfRuns({{{"snap", "--at", "50%"}, {22}},
                      {{"snap", "--at", "-0.5"}, {30}},
                      {{"snap", "--frame", "40"}, {40}},
                      {{"snap", "--at", "100%", "--mode", "next"}, {44}},
                      {{"series", "--count", "3", "--spread"}, {7, 22, 37}}},
                     {video, "--size", "80x60"}, kWidth, kHeight);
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
    const std::string video = m_folder.file(std::string(uneven.name) + ".mkv");
    std::string error;
    ASSERT_TRUE(WritePatternVideo(video, uneven.format, &error)) << error;
    for (int64_t frame : {1, 6, 37}) {
      const std::string at = timeText(uneven.startOf(frame + 1) - 1'000);
      for (const char* mode : {"pool", "keep", "next"}) {
        SCOPED_TRACE(std::string(mode) + " at " + at);
        const std::string file = m_folder.file("uneven.bmp");
        const ProgramResult result = Run({"snap", video, "--mode", mode, "--at", at, "-o", file});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        ExpectPicture(file, kWidth, kHeight, expected(frame));
      }
    }
    // Catch times one interval apart, each just before a frame starts: 160 ms holds two frames of
    // the first file, and 1.001 s thirty of the second exactly.
    const int64_t every = std::string(uneven.name) == "ntsc" ? 10'010'000 : 1'600'000;
    const ProgramResult series =
        Run({"series", video, "--start", timeText(uneven.startOf(7) - 1'000), "--every", timeText(every),
             "--count", "3", "-o", m_folder.file(std::string(uneven.name) + "-{index}.bmp")});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const int64_t perInterval = std::string(uneven.name) == "ntsc" ? 30 : 2;
    for (int64_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("series picture " + std::to_string(k + 1));
      ExpectPicture(m_folder.file(std::string(uneven.name) + "-" + std::to_string(k + 1) + ".bmp"), kWidth,
                    kHeight, expected(6 + k * perInterval));
    }
  }
}

// A Matroska file whose video starts 10 s into it: the user sees and is held to the video's own 3 s.
TEST_F(ProgramTest, AVideoStartingLateInItsFileShowsAndKeepsItsOwnLength) {
  const std::string video = m_folder.file("late.mkv");
  std::string error;
  VideoFormat format{"ffv1", "matroska", AV_PIX_FMT_YUV420P, 64, 48, 75, {25, 1}, 1};
  format.stampOf = [](int i) { return int64_t{250} + i; };
  ASSERT_TRUE(WritePatternVideo(video, format, &error)) << error;
  const ProgramResult info = Run({"info", video});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("duration:       0:03\n"), std::string::npos) << info.out;
  // The same facts for a script: numbers as numbers, yes and no as booleans.
  const ProgramResult json = Run({"info", video, "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json facts = nlohmann::json::parse(json.out);
  EXPECT_EQ(Units(facts["duration"]), 30'000'000);
  EXPECT_EQ(facts["display_width"], 64);
  EXPECT_EQ(facts["pixel_format"], "yuv420p");
  EXPECT_EQ(facts["audio"], false);
  const ProgramResult past = Run({"snap", video, "--at", "5", "-o", m_folder.file("past.bmp")});
  EXPECT_EQ(past.exitCode, 2) << past.err;
  EXPECT_NE(past.err.find("past the end of the stream (0:03)"), std::string::npos) << past.err;
}

// A raw MPEG-4 stream has no length on record: it still plays up to the time asked for, and every
// mode takes the same frame there.
TEST_F(ProgramTest, AStreamOfUnknownLengthPlaysUpToTheTime) {
  const std::string video = m_folder.file("clip.m4v");
  std::string error;
  ASSERT_TRUE(
      WritePatternVideo(video, {"mpeg4", "m4v", AV_PIX_FMT_YUV420P, 160, 120, 45, {30, 1}, 10}, &error))
      << error;
  std::vector<std::vector<unsigned char>> atStart, later;
  for (const char* mode : {"pool", "keep", "next"}) {
    for (const char* at : {"0", "1.12"}) {
      SCOPED_TRACE(std::string(mode) + " at " + at);
      const std::string file = m_folder.file("picture.bmp");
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

// A snapshot leaves out of decoding the frames nothing is predicted from (here MPEG-4's B-frames) on
// its way from the key frame to the time: in every mode, its picture and its frame's times are those
// of a one-picture series, which decodes every frame.
TEST_F(ProgramTest, ASnapshotPastFramesLeftOutOfDecodingIsTheFullyDecodedFrame) {
  const std::string video = m_folder.file("predicted.mkv");
  std::string error;
  VideoFormat format{"mpeg4", "matroska", AV_PIX_FMT_YUV420P, 160, 120, 90, {30, 1}, 90};
  format.bFrames = 2;
  ASSERT_TRUE(WritePatternVideo(video, format, &error)) << error;
  // Frame 45, the middle of the one group of pictures; a time just before frame 61 starts; the last frame.
  for (const char* at : {"1.5", "2.0332", "2.99"}) {
    const ProgramResult series = Run({"series", video, "--start", at, "--every", "1", "--count", "1",
                                      "--json", "-o", m_folder.file("series-{index}.bmp")});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const nlohmann::json decodedWhole = nlohmann::json::parse(series.out);
    const std::vector<unsigned char> whole = ReadFileBytes(m_folder.file("series-1.bmp"));
    for (const char* mode : {"pool", "keep", "next"}) {
      SCOPED_TRACE(std::string(mode) + " at " + at);
      const std::string file = m_folder.file("snap.bmp");
      const ProgramResult snap = Run({"snap", video, "--mode", mode, "--at", at, "--json", "-o", file});
      ASSERT_EQ(snap.exitCode, 0) << snap.err;
      const nlohmann::json picture = nlohmann::json::parse(snap.out);
      EXPECT_EQ(picture["frame_start"], decodedWhole["frame_start"]);
      EXPECT_EQ(picture["frame_end"], decodedWhole["frame_end"]);
      EXPECT_TRUE(ReadFileBytes(file) == whole) << "the picture differs from the fully decoded frame's";
    }
  }
}

// An anamorphic file: pictures have its display shape by default, its stored shape when asked
// exactly, and one side asked keeps the display shape.
TEST_F(ProgramTest, AnAnamorphicVideoGivesItsDisplayShapeUnlessASizeIsGivenExactly) {
  constexpr int32_t kWidth = 160, kHeight = 120;
  const std::string video = m_folder.file("wide.mkv");
  std::string error;
  VideoFormat format{"ffv1", "matroska", AV_PIX_FMT_YUV422P, kWidth, kHeight, 3, {25, 1}, 1};
  format.sampleAspect = {16, 15};  // 160 stored columns show as 170.7
  ASSERT_TRUE(WritePatternVideo(video, format, &error)) << error;
  const struct {
    std::vector<std::string> size;
    int32_t width, height;
  } cases[] = {{{}, 171, kHeight},
               {{"--size", "160x120"}, kWidth, kHeight},
               {{"--size", "342"}, 342, 240},
               {{"--size", "x60"}, 86, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.size));
    const std::string file = m_folder.file("wide.bmp");
    std::vector<std::string> arguments = {"snap", video, "-o", file};
    arguments.insert(arguments.end(), c.size.begin(), c.size.end());
    const ProgramResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectPicture(file, c.width, c.height,
                  ExpectedPicture(PatternFrame(0, kWidth, kHeight), kWidth, kHeight, c.width, c.height));
  }
}

// `info` tells in words what the source makes of each file.
TEST_F(ProgramTest, InfoTellsTheShapeTurnFieldsAndColoursOfAVideo) {
  VideoFormat wide{"ffv1", "matroska", AV_PIX_FMT_YUV422P, 160, 120, 3, {25, 1}, 1};
  wide.sampleAspect = {16, 15};
  VideoFormat turned{"mpeg4", "mp4", AV_PIX_FMT_YUV420P, 160, 96, 3, {30, 1}, 1};
  turned.rotation = 90;
  VideoFormat woven{"ffv1", "matroska", AV_PIX_FMT_YUV420P, 160, 120, 4, {25, 1}, 1};
  woven.fieldOrder = AV_FIELD_TT;
  woven.matrix = AVCOL_SPC_BT709;
  VideoFormat hdr{"ffv1", "matroska", AV_PIX_FMT_YUV420P10LE, 160, 120, 2, {25, 1}, 1};
  hdr.matrix = AVCOL_SPC_BT2020_NCL;
  hdr.transfer = AVCOL_TRC_SMPTE2084;
  VideoFormat late{"ffv1", "matroska", AV_PIX_FMT_YUV420P, 1280, 720, 2, {25, 1}, 1};
  late.stampOf = [](int i) { return int64_t{250} + i; };
  const struct {
    const char* file;
    VideoFormat format;
    std::vector<std::string> options;
    std::vector<std::string> lines;
  } cases[] = {
      {"wide.mkv",
       wide,
       {},
       {"container:      Matroska / WebM (matroska,webm)\n", "codec:          FFmpeg video codec #1 (ffv1)\n",
        "pixel format:   yuv422p\n", "stored size:    160x120\n", "sample aspect:  16:15\n",
        "display size:   171x120\n", "rotation:       none\n", "field order:    progressive (not tagged)\n",
        "colour matrix:  BT.601 (not tagged, guessed from the size)\n",
        "colour range:   limited (16-235) (not tagged)\n", "transfer:       not tagged\n",
        "frame rate:     25.000 frames per second, constant\n", "length:         0:00:00.120\n",
        "audio:          no\n"}},
      {"turned.mp4",
       turned,
       {},
       {"size:           96x160\n", "stored size:    160x96\n", "display size:   96x160\n",
        "rotation:       90 degrees clockwise (applied)\n", "frames:         3\n"}},
      {"turned.mp4",
       turned,
       {"--no-autorotate"},
       {"size:           160x96\n", "display size:   160x96\n",
        "rotation:       90 degrees clockwise (not applied: --no-autorotate)\n"}},
      {"woven.mkv",
       woven,
       {},
       {"field order:    interlaced, top field first (deinterlaced)\n", "colour matrix:  BT.709\n"}},
      {"woven.mkv", woven, {"--deinterlace", "off"}, {"field order:    interlaced, top field first\n"}},
      {"hdr.mkv",
       hdr,
       {},
       {"pixel format:   yuv420p10le\n", "colour matrix:  BT.2020\n",
        "transfer:       PQ (HDR) (tone mapped to SDR)\n"}},
      {"hdr.mkv", hdr, {"--tonemap", "off"}, {"transfer:       PQ (HDR)\n"}},
      {"late.mkv",
       late,
       {},
       {"start time:     0:00:10.000\n", "colour matrix:  BT.709 (not tagged, guessed from the size)\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + ::testing::PrintToString(c.options));
    const std::string video = m_folder.file(c.file);
    std::string error;
    ASSERT_TRUE(WritePatternVideo(video, c.format, &error)) << error;
    std::vector<std::string> arguments = {"info", video};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult info = Run(arguments);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    for (const std::string& line : c.lines)
      EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;
  }
}

#endif

}  // namespace
}  // namespace znsshot::testing
