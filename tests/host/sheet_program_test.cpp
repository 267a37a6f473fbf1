// sheet_program_test.cpp: `znsshot sheet` run as a user runs it on videos made at test time, with
// FFmpeg's own reading of each file as the judge of which frame shows when (Linux).
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/image/canvas_text.h"
#include "host/image/contact_sheet.h"
#include "host/picture_reader.h"
#include "host/temp_folder.h"
#include "program_pictures.h"
#include "program_run.h"
#include "support/temp_registry.h"
#include "video_file_writer.h"

namespace znsshot::testing {
namespace {

// Runs the sheet command on small generated videos and compares the pictures, JSON, messages and
// exit codes with results worked out separately. Probe has ffprobe list the frame starts, FrameAt
// turns a tile's time into a frame number, and the pattern drawn for that number is what the tile
// must show. Times are compared in whole 100 ns units, rounded because decimal seconds are seldom
// exact in binary. The fixture keeps videos and sheets apart from the runs' scratch output, so a
// folder listing shows whether a run left a file it should not have.
int64_t Units(double seconds) {
  return std::llround(seconds * 1e7);
}

// What ffprobe reads of a file: the start of every frame and the file's length, 100 ns units.
struct ProbedVideo {
  // Must be in ascending order, because FrameAt stops at the first start later than its time.
  std::vector<int64_t> frameStarts;
  int64_t length = 0;
  // The frame showing at time: the last to start at or before it.
  size_t FrameAt(int64_t time) const {
    // With starts 0, 400000 and 1600000, time 500000 gives frame 1. A time before the first start
    // gives frame 0 and one past the last start gives the last frame. An empty list would give 0
    // as well, which is why Probe reports failure when it finds no frames.
    size_t frame = 0;
    while (frame + 1 < frameStarts.size() && frameStarts[frame + 1] <= time) ++frame;
    return frame;
  }
};

// Asks ffprobe for the first video stream's frame times and the container's length. The error text
// is whatever ffprobe wrote, so it can be empty when the failure is that no frames were found.
bool Probe(const std::string& video, const std::string& scratch, ProbedVideo* probed, std::string* error) {
  const ProgramResult result =
      RunProgram("/usr/bin/ffprobe",
                 {"-v", "error", "-select_streams", "v:0", "-show_entries",
                  "frame=best_effort_timestamp_time:format=duration", "-of", "json", video},
                 scratch);
  *error = result.err;
  if (result.exitCode != 0) return false;
  const nlohmann::json facts = nlohmann::json::parse(result.out);
  for (const nlohmann::json& frame : facts["frames"]) {
    // ffprobe writes its times as JSON strings, so they are taken as text and converted; reading
    // them as numbers would throw.
    probed->frameStarts.push_back(Units(std::stod(frame["best_effort_timestamp_time"].get<std::string>())));
  }
  probed->length = Units(std::stod(facts["format"]["duration"].get<std::string>()));
  return !probed->frameStarts.empty();
}

// Gives each test a registry, a folder for videos and sheets, and a scratch folder for the runs.
// Tests that need a pipe or a terminal call the run helpers themselves and pass the scratch folder
// along.
class SheetTest : public ::testing::Test {
 protected:
  // Puts the command word in front, so callers pass just the inputs and options.
  ProgramResult Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"sheet"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram(ZNSSHOT_PROGRAM, all, m_scratch.path().string());
  }

  TempRegistry m_registry;
  TempFolder m_folder;
  // Kept apart from m_folder because tests compare that folder's whole listing, where a run's
  // captured output would show up as an extra file.
  TempFolder m_scratch;
};

// Every tile shows the frame showing at (i + 0.5) x length / N, in the display shape, in a sheet of
// exactly the width asked; its JSON line has each tile's time, frame and place.
TEST_F(SheetTest, ItsTilesShowTheFramesAtTheMiddlesOfEqualParts) {
  // The shown width comes from the pixel shape: 160 x 16 / 15 = 170.67, rounded to 171.
  constexpr int kWidth = 160, kHeight = 120;
  // Frames 40 ms and 120 ms long in turn, and pixels 16:15 wide: 171 x 120 as shown.
  UnevenVideo uneven = UnevenVideos(kWidth, kHeight, 40).front();
  uneven.format.sampleAspect = {16, 15};
  const std::string video = m_folder.file("uneven.mkv");
  std::string error;
  ASSERT_TRUE(WritePatternVideo(video, uneven.format, &error)) << error;
  ProbedVideo probed;
  ASSERT_TRUE(Probe(video, m_scratch.path().string(), &probed, &error)) << error;
  // ffprobe has to see all 40 frames, or its indexes would not match the numbers the pattern is
  // drawn from.
  ASSERT_EQ(probed.frameStarts.size(), 40u);

  const std::string file = m_folder.file("sheet.png");
  // 431 does not divide by 3 (3 x 143 = 429), so this also checks that the sheet keeps the exact
  // width when the columns do not fit it evenly.
  const ProgramResult result = Run({video, "--grid", "3x2", "--width", "431", "--json", "-o", file});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::optional<image::SheetLayout> layout = image::PlanSheet(431, 3, 2, 171, 120, &error);
  ASSERT_TRUE(layout) << error;
  DecodedPicture sheet;
  ASSERT_TRUE(ReadPictureFile(file, &sheet, &error)) << error;
  EXPECT_EQ(sheet.width, 431);
  EXPECT_EQ(sheet.height, layout->height);
  // The tile keeps the shown shape, not the stored 160 x 120: a tile 140 wide would have to be 98
  // high, from 140 x 120 / 171 = 98.2.
  EXPECT_EQ(std::lround(static_cast<double>(layout->tileWidth) * 120 / 171), layout->tileHeight);

  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["path"], file);
  EXPECT_EQ(json["width"], 431);
  EXPECT_EQ(json["height"], layout->height);
  EXPECT_EQ(json["columns"], 3);
  EXPECT_EQ(json["rows"], 2);
  ASSERT_EQ(json["tiles"].size(), 6u) << result.out;
  // The size of the time label at this layout's scale. That area is left out when a tile is
  // compared with its frame.
  const image::LabelSize label = image::MeasureLabel("0:00:00", layout->labelScale);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("tile " + std::to_string(i));
    const nlohmann::json& tile = json["tiles"][i];
    // (i + 0.5) x length / 6 written in whole numbers. With a length of 32000000, tile 0 falls at
    // 32000000 / 12 = 2666666, the fraction dropped.
    const int64_t time = (2 * i + 1) * probed.length / 12;
    // One unit of slack covers that dropped fraction: the program's seconds may round to 2666667
    // where the division gives 2666666.
    EXPECT_NEAR(Units(tile["time"].get<double>()), time, 1);
    const size_t frame = probed.FrameAt(time);
    EXPECT_EQ(Units(tile["frame_start"].get<double>()), probed.frameStarts[frame]);
    EXPECT_EQ(tile["x"], layout->TileX(i));
    EXPECT_EQ(tile["y"], layout->TileY(i));
    EXPECT_EQ(tile["width"], layout->tileWidth);
    EXPECT_EQ(tile["height"], layout->tileHeight);

    const std::vector<uint8_t> seen =
        CutTile(sheet, layout->TileX(i), layout->TileY(i), layout->tileWidth, layout->tileHeight);
    // Draws the frame afresh from its number and scales it to the tile, so the expected picture
    // owes nothing to the program's decoding.
    const auto expected = [&](size_t index) {
      return ExpectedPicture(PatternFrame(static_cast<int64_t>(index), kWidth, kHeight), kWidth, kHeight,
                             layout->tileWidth, layout->tileHeight);
    };
    EXPECT_EQ(DifferencesOutsideTheLabel(seen, expected(frame), layout->tileWidth, layout->tileHeight,
                                         label.width, label.height),
              0u)
        << "the tile is not frame " << frame;
    // The comparison above ignores the label's area and would pass with no label at all. The whole
    // tile differing from the bare frame shows that something was drawn there.
    EXPECT_NE(seen, expected(frame)) << "the label is drawn over the picture";
  }
}

// A sheet leaves out the frames nothing is decoded from (here MPEG-4's B-frames) away from its times;
// its tiles and their frames' times are still those of a series that decodes every frame.
TEST_F(SheetTest, FramesLeftOutOfDecodingChangeNoTile) {
  std::string error;
  const std::string video = m_folder.file("predicted.mkv");
  VideoFormat format{"mpeg4", "matroska", AV_PIX_FMT_YUV420P, 160, 120, 120, {30, 1}, 30};
  format.bFrames = 2;
  ASSERT_TRUE(WritePatternVideo(video, format, &error)) << error;
  // The layout is needed before the runs, because the series is asked for pictures of exactly the
  // tile size and can then be compared pixel by pixel with no scaling in between.
  const std::optional<image::SheetLayout> layout = image::PlanSheet(700, 4, 3, 160, 120, &error);
  ASSERT_TRUE(layout) << error;
  const ProgramResult sheetRun =
      Run({video, "--grid", "4x3", "--width", "700", "--json", "-o", m_folder.file("s.bmp")});
  ASSERT_EQ(sheetRun.exitCode, 0) << sheetRun.err;
  const std::string size = std::to_string(layout->tileWidth) + "x" + std::to_string(layout->tileHeight);
  // Twelve spread pictures fall at the same times as the 4 x 3 tiles. Both runs write BMP, which
  // is lossless, so a difference cannot come from the file format.
  const ProgramResult series = RunProgram(ZNSSHOT_PROGRAM,
                                          {"series", video, "--count", "12", "--spread", "--size", size,
                                           "--json", "-o", m_folder.file("t-{index}.bmp")},
                                          m_scratch.path().string());
  ASSERT_EQ(series.exitCode, 0) << series.err;
  DecodedPicture sheet;
  ASSERT_TRUE(ReadPictureFile(m_folder.file("s.bmp"), &sheet, &error)) << error;
  const nlohmann::json tiles = nlohmann::json::parse(sheetRun.out)["tiles"];
  // The sheet prints one JSON object with all its tiles, while the series prints one object a
  // line, so line i is matched with tile i.
  std::istringstream lines(series.out);
  const image::LabelSize label = image::MeasureLabel("0:00:00", layout->labelScale);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("tile " + std::to_string(i));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const nlohmann::json picture = nlohmann::json::parse(line);
    EXPECT_EQ(tiles[i]["frame_start"], picture["frame_start"]);
    EXPECT_EQ(tiles[i]["frame_end"], picture["frame_end"]);
    char name[16];
    // The series numbers its files from 1 in two digits, so tile 0 is compared with t-01.bmp and
    // tile 11 with t-12.bmp.
    std::snprintf(name, sizeof name, "t-%02d.bmp", i + 1);
    DecodedPicture alone;
    ASSERT_TRUE(ReadPictureFile(m_folder.file(name), &alone, &error)) << error;
    // The series pictures carry no label, so the label's corner is left out here as well.
    EXPECT_EQ(DifferencesOutsideTheLabel(
                  CutTile(sheet, layout->TileX(i), layout->TileY(i), layout->tileWidth, layout->tileHeight),
                  alone.bgr, layout->tileWidth, layout->tileHeight, label.width, label.height),
              0u);
  }
}

// The defaults: a 4 x 4 sheet 1280 pixels wide as {name}-sheet.jpg, for each of several inputs; one
// that has no length to spread over is reported, and the rest go on.
TEST_F(SheetTest, EachInputGetsASheetOfItsOwnByDefault) {
  std::string error;
  const std::string first = m_folder.file("first.mkv"), second = m_folder.file("second.mkv");
  const std::string endless = m_folder.file("endless.m4v");
  for (const std::string& video : {first, second}) {
    ASSERT_TRUE(
        WritePatternVideo(video, {"ffv1", "matroska", AV_PIX_FMT_YUV420P, 96, 64, 32, {16, 1}, 8}, &error))
        << error;
  }
  // A bare MPEG-4 stream has no container to state its length. It holds just 8 frames, but the
  // program cannot know that without reading it through.
  ASSERT_TRUE(WritePatternVideo(endless, {"mpeg4", "m4v", AV_PIX_FMT_YUV420P, 96, 64, 8, {16, 1}, 4}, &error))
      << error;
  // The failing input stands between two good ones, so the second sheet shows that the run went on
  // after the failure.
  const ProgramResult result = Run({first, endless, second, "-o", m_folder.file("{name}-sheet.jpg")});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("endless.m4v: the stream does not say how long it is, so a sheet has nothing to "
                            "spread over"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("1 of 3 inputs failed"), std::string::npos) << result.err;
  const std::optional<image::SheetLayout> layout = image::PlanSheet(1280, 4, 4, 96, 64, &error);
  ASSERT_TRUE(layout) << error;
  for (const char* name : {"first-sheet.jpg", "second-sheet.jpg"}) {
    SCOPED_TRACE(name);
    DecodedPicture sheet;
    ASSERT_TRUE(ReadPictureFile(m_folder.file(name), &sheet, &error)) << error;
    EXPECT_EQ(sheet.width, 1280);
    EXPECT_EQ(sheet.height, layout->height);
    // 32 frames at 16 a second last 2 s. Sixteen tiles are then 2 / 16 = 0.125 s apart, and the
    // first sits in the middle of its part, at 0.0625 s.
    EXPECT_NE(result.out.find("wrote " + m_folder.file(name) + ": 1280x" + std::to_string(layout->height) +
                              ", 4x4 pictures from 0:00.0625 every 0:00.125"),
              std::string::npos)
        << result.out;
  }
  // The full listing also shows that the failed input left neither a sheet nor a partial file.
  EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"endless.m4v", "first-sheet.jpg", "first.mkv",
                                                          "second-sheet.jpg", "second.mkv"}));
}

// -o - sends the sheet alone down a pipe; -n keeps an old sheet without a pass through the stream.
TEST_F(SheetTest, GoesToThePipeOrKeepsAnOldSheet) {
  // A pipe has no file extension to tell the picture format by, so --format names it. No input is
  // given, so no video has to be made first.
  ProgramResult result = RunProgramIntoPipe(
      ZNSSHOT_PROGRAM, {"sheet", "--grid", "2x1", "--width", "300", "-o", "-", "--format", "png"},
      m_scratch.path().string());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  DecodedPicture sheet;
  std::string error;
  // The whole output is decoded as one picture, so a message printed ahead of it would make this
  // fail.
  ASSERT_TRUE(DecodePicture(std::vector<uint8_t>(result.out.begin(), result.out.end()), &sheet, &error))
      << error;
  EXPECT_EQ(sheet.width, 300);

  const std::string file = m_folder.file("kept.jpg");
  const std::string old = "an old sheet";
  { std::ofstream(file) << old; }
  // Even with -n and a sheet already in place, an input that cannot be opened is an error: opening
  // comes before the check for an old sheet.
  result = Run({"no-such-video.mkv", "-n", "-o", file});
  EXPECT_EQ(result.exitCode, 1) << "the input is opened first";
  result = Run({"-n", "-o", file});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "skipped " + file + ": it exists already\n");
  EXPECT_EQ(ReadFileBytes(file), std::vector<unsigned char>(old.begin(), old.end()));
}

// Faults in what is asked are refused before any work, with a reason and no file.
TEST_F(SheetTest, RefusesWhatCannotMakeASheet) {
  std::string error;
  const std::string video = m_folder.file("clip.mkv");
  ASSERT_TRUE(
      WritePatternVideo(video, {"ffv1", "matroska", AV_PIX_FMT_YUV420P, 64, 48, 4, {25, 1}, 1}, &error))
      << error;
  // Each case pairs the options under test with a piece of the message they must bring.
  const struct {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"--grid", "0x4"}, "bad grid '0x4' for --grid"},
      {{"--grid", "4"}, "bad grid '4' for --grid"},
      {{"--width", "0"}, "bad width '0' for --width"},
      {{"--width", "300", "--grid", "8x1"}, "a sheet 300 pixels wide has room for pictures 35 pixels wide"},
      {{"--size", "64x48"}, "'--size' is not an option of 'sheet'"},
      {{"-o", m_folder.file("sheet.gif")}, "sheet.gif"},
      {{"-o", "-", "--json"}, "--json and -o - would both use the standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = {video, "--width", "200"};
    // A case that sets its own width keeps just the video from the defaults, so that --width is
    // not given twice.
    if (c.arguments.front() == "--width") arguments.resize(1);
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Cases that are not about the output get a valid one, so the refusal can come only from the
    // option under test.
    if (std::find(arguments.begin(), arguments.end(), "-o") == arguments.end()) {
      arguments.insert(arguments.end(), {"-o", m_folder.file("sheet.png")});
    }
    const ProgramResult result = Run(arguments);
    // Exit code 2 marks a command line that was refused; an input that fails while being worked on
    // gives 1, as in the tests above.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // The video is still the sole entry, so the refusal came before any output file was created.
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"clip.mkv"});
  }
}

// The progress shows on a terminal; an interrupt in the middle of the pass leaves no sheet, and no
// old one damaged.
TEST_F(SheetTest, ShowsItsProgressAndAnInterruptLeavesNoSheet) {
  const std::string file = m_folder.file("pattern-sheet.png");
  ProgramResult result = RunProgramOnTerminal(ZNSSHOT_PROGRAM, {"sheet", "--grid", "2x2", "-o", file},
                                              m_scratch.path().string());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The carriage return takes the line back to its start, so each count overwrites the one before.
  EXPECT_NE(result.err.find("\rsheet: 4 of 4 pictures"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.back(), '\n') << "the progress line ends with the pass";
  // The finished sheet becomes the old one, which the interrupted runs below are told to write
  // over.
  const std::vector<unsigned char> old = ReadFileBytes(file);

  // By the shell's convention the exit code is 128 plus the signal's number: 128 + 2 = 130 for
  // SIGINT and 128 + 15 = 143 for SIGTERM.
  for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, {SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    // A hundred tiles make the pass long enough to be caught midway, and the progress text given
    // with the signal ties the interrupt to a pass already under way.
    result = RunProgramOnTerminal(ZNSSHOT_PROGRAM, {"sheet", "--grid", "10x10", "-o", file},
                                  m_scratch.path().string(), false, "\rsheet: ", signal);
    ASSERT_EQ(result.exitCode, exitCode) << result.err;
    EXPECT_NE(result.err.find("interrupted: made "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" of 100 pictures, wrote no sheet"), std::string::npos) << result.err;
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"pattern-sheet.png"}) << "no partial file";
    // Comparing the bytes catches an old sheet that was cut short or partly overwritten, which the
    // listing alone would miss.
    EXPECT_EQ(ReadFileBytes(file), old);
  }
}

}  // namespace
}  // namespace znsshot::testing
