// znsshot_sprites_test.cpp: `znsshot sprites` run as a user runs it: its index read by a strict
// WebVTT reader, every tile found in its sheet showing the frame of its cue's start, the sheets of
// several videos, the display shape, progress, an interrupt, and refused command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/temp_folder.h"
#include "program_pictures.h"
#include "program_run.h"
#include "support/temp_registry.h"

#ifndef _WIN32
#include <nlohmann/json.hpp>

#include "video_file_writer.h"
#endif

namespace znsshot::testing {
namespace {

constexpr int32_t kPatternWidth = 640;
constexpr int32_t kPatternHeight = 480;
constexpr int64_t kPatternMilliseconds = 10'000;  // 300 frames at 30 a second

struct Cue {
  int64_t start = 0;  // milliseconds
  int64_t end = 0;
  std::string image;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// A strict reader of the index: the "WEBVTT" line, then cues each after one blank line, each a
// timing line "HH:MM:SS.mmm --> HH:MM:SS.mmm" and one "IMAGE#xywh=x,y,w,h" line; the cues from 0,
// each starting where the one before ended and ending after it starts. Nullopt with the reason.
std::optional<std::vector<Cue>> ReadSpriteIndex(const std::string& text, std::string* error) {
  static const std::regex timing(
      R"((\d{2,}):([0-5]\d):([0-5]\d)\.(\d{3}) --> (\d{2,}):([0-5]\d):([0-5]\d)\.(\d{3}))");
  static const std::regex payload(R"(([^#\s/]+)#xywh=(\d+),(\d+),(\d+),(\d+))");
  const auto fail = [&](const std::string& why) -> std::optional<std::vector<Cue>> {
    *error = why;
    return std::nullopt;
  };
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return fail("the last line has no line end");
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.empty() || lines[0] != "WEBVTT") return fail("no WEBVTT line first");
  std::vector<Cue> cues;
  const auto milliseconds = [](const std::smatch& m, int first) {
    return ((std::stoll(m[first]) * 60 + std::stoll(m[first + 1])) * 60 + std::stoll(m[first + 2])) * 1000 +
           std::stoll(m[first + 3]);
  };
  for (size_t i = 1; i < lines.size(); i += 3) {
    const std::string where = "cue " + std::to_string(cues.size() + 1) + ": ";
    if (i + 2 >= lines.size() || !lines[i].empty())
      return fail(where + "not a blank line, a timing and an image");
    std::smatch times, image;
    if (!std::regex_match(lines[i + 1], times, timing))
      return fail(where + "bad timing '" + lines[i + 1] + "'");
    if (!std::regex_match(lines[i + 2], image, payload))
      return fail(where + "bad image '" + lines[i + 2] + "'");
    Cue cue{milliseconds(times, 1), milliseconds(times, 5), image[1],           std::stoi(image[2]),
            std::stoi(image[3]),    std::stoi(image[4]),    std::stoi(image[5])};
    if (cue.end <= cue.start) return fail(where + "ends before it starts");
    if (cue.start != (cues.empty() ? 0 : cues.back().end))
      return fail(where + "does not start where the last ended");
    cues.push_back(cue);
  }
  if (cues.empty()) return fail("no cue");
  return cues;
}

// The tile at (x, y) of a sheet (24-bit, bottom row first), bottom row first as the pictures are.
std::vector<uint8_t> TileOf(const DecodedPicture& sheet, const Cue& cue) {
  std::vector<uint8_t> tile;
  for (int32_t row = cue.y + cue.height - 1; row >= cue.y; --row) {
    const size_t at = (static_cast<size_t>(sheet.height - 1 - row) * sheet.width + cue.x) * 3;
    tile.insert(tile.end(), sheet.bgr.begin() + at, sheet.bgr.begin() + at + cue.width * 3);
  }
  return tile;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(a.size());
}

class SpritesTest : public ::testing::Test {
 protected:
  ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(ZNSSHOT_PROGRAM, arguments, Scratch());
  }

  // Reads the index and every sheet it names (which lie beside it), checks each cue's times against
  // a tile every `every` ms up to `end` ms, its tile inside its sheet and of the tile size, and hands
  // each tile with its number to `check`.
  std::vector<Cue> ExpectIndex(
      const std::string& index, int64_t every, int64_t end, int32_t tileWidth, int32_t tileHeight,
      const std::function<void(int64_t k, const std::vector<uint8_t>& tile)>& check) {
    std::string error;
    const std::vector<unsigned char> bytes = ReadFileBytes(index);
    const std::optional<std::vector<Cue>> cues =
        ReadSpriteIndex(std::string(bytes.begin(), bytes.end()), &error);
    EXPECT_TRUE(cues) << index << ": " << error;
    if (!cues) return {};
    EXPECT_EQ(cues->size(), static_cast<size_t>((end + every - 1) / every));
    const std::filesystem::path folder = std::filesystem::path(index).parent_path();
    std::map<std::string, DecodedPicture> sheets;
    for (size_t k = 0; k < cues->size(); ++k) {
      const Cue& cue = (*cues)[k];
      SCOPED_TRACE("cue " + std::to_string(k) + " in " + cue.image);
      EXPECT_EQ(cue.start, static_cast<int64_t>(k) * every);
      EXPECT_EQ(cue.end, std::min<int64_t>((k + 1) * every, end));
      EXPECT_EQ(cue.width, tileWidth);
      EXPECT_EQ(cue.height, tileHeight);
      if (!sheets.contains(cue.image) &&
          !ReadPictureFile((folder / cue.image).string(), &sheets[cue.image], &error)) {
        ADD_FAILURE() << error;
        return {};
      }
      const DecodedPicture& sheet = sheets[cue.image];
      if (cue.x + cue.width > sheet.width || cue.y + cue.height > sheet.height) {
        ADD_FAILURE() << "the tile lies outside its " << sheet.width << "x" << sheet.height << " sheet";
        continue;
      }
      check(static_cast<int64_t>(k), TileOf(sheet, cue));
    }
    return *cues;
  }

  TempRegistry m_registry;
  TempFolder m_folder;
  // The program's standard streams go through files beside the test's folder, which is to show only
  // what the program wrote (a process it starts under Wine may hold them a while).
  SpritesTest() { std::filesystem::create_directories(Scratch()); }
  ~SpritesTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(Scratch(), ignored);
  }
  std::string Scratch() const { return m_folder.path().string() + "-scratch"; }
};

// The test pattern, a tile every 0.65 s onto sheets of 3 x 2 in the default format, JPEG: each tile
// is nearer its cue start's frame than to the frames beside it; the last sheet keeps the rows its
// four tiles use; the JSON lines give each sheet with its tiles' times.
TEST_F(SpritesTest, EachTileShowsTheFrameOfItsCueStart) {
  const std::string index = m_folder.file("t.vtt");
  const ProgramResult result =
      Run({"sprites", "--every", "0.65", "--tile", "160x120", "--grid", "3x2", "-o", index,
#ifndef _WIN32
           "--json"
#endif
      });
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(m_folder.entries(), (std::vector<std::string>{"t-1.jpg", "t-2.jpg", "t-3.jpg", "t.vtt"}));
  const std::vector<Cue> cues =
      ExpectIndex(index, 650, kPatternMilliseconds, 160, 120, [&](int64_t k, const auto& tile) {
        auto expected = [](int64_t frame) {
          return ExpectedPicture(PatternFrame(frame, kPatternWidth, kPatternHeight), kPatternWidth,
                                 kPatternHeight, 160, 120);
        };
        const int64_t frame = k * 650 * 30 / 1000;  // the frame whose interval holds k x 0.65 s
        const double difference = MeanDifference(tile, expected(frame));
        EXPECT_LT(difference, 8.0);
        for (int64_t neighbour : {frame - 1, frame + 1}) {
          if (neighbour >= 0) {
            EXPECT_LT(difference, MeanDifference(tile, expected(neighbour))) << neighbour;
          }
        }
      });
  ASSERT_EQ(cues.size(), 16u);
  EXPECT_EQ(cues.back().image, "t-3.jpg");
  DecodedPicture last;
  std::string error;
  ASSERT_TRUE(ReadPictureFile(m_folder.file("t-3.jpg"), &last, &error)) << error;
  EXPECT_EQ(last.width, 480);
  EXPECT_EQ(last.height, 240);
#ifndef _WIN32
  std::istringstream lines(result.out);
  size_t tile = 0;
  int sheet = 0;
  for (std::string line; std::getline(lines, line); ++sheet) {
    SCOPED_TRACE(line);
    const nlohmann::json object = nlohmann::json::parse(line);
    EXPECT_EQ(object["path"], m_folder.file("t-" + std::to_string(sheet + 1) + ".jpg"));
    EXPECT_EQ(object["width"], 480);
    EXPECT_EQ(object["height"], 240);
    for (const nlohmann::json& member : object["tiles"]) {
      ASSERT_LT(tile, cues.size());
      EXPECT_EQ(std::lround(member["time"].get<double>() * 1000), cues[tile].start);
      EXPECT_EQ(std::lround(member["end"].get<double>() * 1000), cues[tile].end);
      EXPECT_EQ(member["x"], cues[tile].x);
      EXPECT_EQ(member["y"], cues[tile].y);
      ++tile;
    }
  }
  EXPECT_EQ(sheet, 3);
  EXPECT_EQ(tile, cues.size());
#endif
}

// Command lines the program refuses once it knows the stream, each with its reason and no file.
TEST_F(SpritesTest, RefusedRunsSayWhyAndWriteNothing) {
  const std::string index = m_folder.file("t.vtt");
  const std::string missing = m_folder.file("missing");
  const struct {
    std::vector<std::string> arguments;
    std::string error;
    int exitCode;
  } cases[] = {
      {{"-o", index, "--format", "gif"}, "bad format 'gif' for --format (bmp, png, jpg or webp)", 2},
      {{"-o", index, "--format", "png", "--quality", "50"},
       "--quality is for .jpg and .webp pictures: .png keeps every pixel as it is",
       2},
      {{"-o", index, "--every", "1", "--tile", "2000x", "--grid", "10x10"},
       "a sheet of 10x10 tiles of 2000x1500 would be 20000x1500, more than 16383 a side: give a smaller "
       "--tile or "
       "--grid",
       2},
      {{"-o", missing + "/t.vtt"},
       "cannot write " + missing + "/t.vtt: the folder " + missing + " does not exist",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = {"sprites"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, "znsshot: " + c.error + "\n");
    EXPECT_TRUE(m_folder.entries().empty());
  }
}

#ifndef _WIN32
// Two lossless videos in one run, each with an index and sheets of its own name: a video turned a
// quarter shows upright in tiles of its display shape, and the frames of a plain one are the tiles,
// exactly in PNG; the last cue ends with each video.
TEST_F(SpritesTest, SeveralVideosEachGetTheirSheetsInTheirDisplayShape) {
  constexpr int32_t kWidth = 64, kHeight = 48;
  std::string error;
  VideoFormat turned{"mpeg4", "mp4", AV_PIX_FMT_YUV420P, kWidth, kHeight, 40, {10, 1}, 10};
  turned.rotation = 90;
  ASSERT_TRUE(WritePatternVideo(m_folder.file("turned.mp4"), turned, &error)) << error;
  ASSERT_TRUE(WritePatternVideo(m_folder.file("plain.mkv"),
                                {"ffv1", "matroska", AV_PIX_FMT_YUV422P, kWidth, kHeight, 25, {10, 1}, 10},
                                &error))
      << error;
  std::filesystem::create_directories(m_folder.file("web"));
  const ProgramResult result =
      Run({"sprites", m_folder.file("turned.mp4"), m_folder.file("plain.mkv"), "--every", "0.5", "--tile",
           "32x", "--grid", "2x2", "--format", "png", "--json", "-o", m_folder.file("web/{name}.vtt")});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  // The turned video is 48 x 64 as shown: tiles 32 x 43; 8 tiles, each from the frame at its time.
  ExpectIndex(m_folder.file("web/turned.vtt"), 500, 4000, 32, 43, [](int64_t, const auto&) {});
  std::istringstream lines(result.out);
  std::string line;
  for (int sheet = 0; sheet < 2 && std::getline(lines, line); ++sheet) {
    const nlohmann::json object = nlohmann::json::parse(line);
    EXPECT_EQ(object["path"], m_folder.file("web/turned-" + std::to_string(sheet + 1) + ".png"));
    int k = sheet * 4;
    for (const nlohmann::json& member : object["tiles"]) {
      EXPECT_EQ(std::lround(member["frame_start"].get<double>() * 10), 5 * k) << line;
      ++k;
    }
  }
  ExpectIndex(m_folder.file("web/plain.vtt"), 500, 2500, 32, 24, [&](int64_t k, const auto& tile) {
    EXPECT_TRUE(tile == ExpectedPicture(PatternFrame(5 * k, kWidth, kHeight), kWidth, kHeight, 32, 24))
        << "tile " << k << " is not frame " << 5 * k;
  });
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(m_folder.file("web")))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"plain-1.png", "plain-2.png", "plain.vtt", "turned-1.png",
                                               "turned-2.png", "turned.vtt"}));
}

TEST_F(SpritesTest, ShowsItsProgressOnATerminal) {
  const ProgramResult result = RunProgramOnTerminal(
      ZNSSHOT_PROGRAM, {"sprites", "--every", "1", "--tile", "32x", "-o", m_folder.file("t.vtt")}, Scratch());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("\rsprites: 10 of 10 tiles"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.back(), '\n') << "the progress line ends when the run does";
}

// A sprite run interrupted after its first sheet (of a thousand, so that the signal comes first even
// on a busy machine) keeps the sheets it finished, whole, and writes no
// index: no partly filled sheet, no partial file, no index naming sheets that are not there.
TEST_F(SpritesTest, AnInterruptLeavesWholeSheetsAndNoIndex) {
  const ProgramResult result =
      RunProgramAndSignal(ZNSSHOT_PROGRAM,
                          {"sprites", "--every", "0.01", "--tile", "640x480", "--grid", "1x1", "--format",
                           "png", "-o", m_folder.file("t.vtt")},
                          Scratch(), "wrote ", SIGINT);
  ASSERT_EQ(result.exitCode, 130) << result.err;
  std::vector<std::string> named;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("wrote ", 0) == 0) named.push_back(line.substr(6, line.find(": ") - 6));
  }
  ASSERT_GE(named.size(), 1u);
  ASSERT_LT(named.size(), 1000u) << "the run ended before the signal";
  EXPECT_NE(result.err.find("interrupted: wrote " + std::to_string(named.size()) +
                            " of 1000 sprite sheets, and no "
                            "index"),
            std::string::npos)
      << result.err;
  std::vector<std::string> expected;
  for (size_t i = 0; i < named.size(); ++i) {
    expected.push_back("t-" + std::to_string(i + 1) + ".png");
    EXPECT_EQ(named[i], m_folder.file(expected.back()));
    DecodedPicture sheet;
    std::string error;
    ASSERT_TRUE(ReadPictureFile(named[i], &sheet, &error)) << error;
    EXPECT_TRUE(sheet.bgr ==
                ExpectedPicture(PatternFrame(3 * static_cast<int64_t>(i) / 10, kPatternWidth, kPatternHeight),
                                kPatternWidth, kPatternHeight, kPatternWidth, kPatternHeight))
        << named[i];
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(m_folder.entries(), expected);
}
#endif

}  // namespace
}  // namespace znsshot::testing
