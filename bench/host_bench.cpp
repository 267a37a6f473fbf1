// host_bench.cpp: znsshot against the ffmpeg command line on a 60 s 1920x1080 30 fps H.264 file made
// here: the series of 60 pictures at 320x180 against ffmpeg's fps filter, snapshots at 30 s and 45 s
// and a 10-picture series against ffmpeg's seeking, `info` against ffprobe, wall times in paired
// rounds as ratios to ffmpeg's measured in the same run, and whether both picked the same frames;
// preview sprites, a tile a second onto sheets of 10 x 10, against ffmpeg's fps, scale and tile
// filters; and a 4x4 contact sheet against ffmpeg's select and tile filters. A program to run by
// hand: host_bench [video [part of a job's name [rounds]]].
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "h264_pattern_video.h"
#include "host/image/contact_sheet.h"
#include "host/sources/test_pattern.h"
#include "pixel/yuy2_to_argb.h"
#include "quiet_child.h"

// Times two programs as child processes, then judges the pictures they leave behind. main makes
// the input video if it is absent, checks that ffmpeg starts, and hands command lists to TimeJob,
// which runs them through RunQuietly. IdentifyFrame then reads each bitmap with ReadBitmap and
// looks for the closest of the nearby pattern frames drawn by ReferencePicture. Timing has to come
// before identification, because the timed commands write the files. Failures travel as -1,
// whether for a command, a time or a frame.
extern char** environ;

namespace znsshot::bench {
namespace {

constexpr int kRounds = 5;  // each job by default, ours and ffmpeg's taking turns; the medians count

struct PictureSize {
  int width;
  int height;
};

// Runs the command with its output discarded; its exit code, or -1.
int RunQuietly(const std::vector<std::string>& command) {
  return RunQuietChild(command).exitCode;
}

// The wall time of one run of the commands, in seconds; negative if one failed.
double TimeRun(const std::vector<std::vector<std::string>>& commands) {
  const auto begun = std::chrono::steady_clock::now();
  for (const auto& command : commands) {
    if (RunQuietly(command) != 0) return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A 24-bit bitmap file's pixels, bottom row first; empty when it is not one of the picture's size.
std::vector<uint8_t> ReadBitmap(const std::string& path, PictureSize size) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto little = [&](size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
  };
  if (bytes.size() < 54 || little(18) != size.width || little(22) != size.height) return {};
  const size_t row = size.width * 3, fileRow = (row + 3) / 4 * 4, offset = little(10);
  if (bytes.size() < offset + fileRow * size.height) return {};
  std::vector<uint8_t> pixels;
  for (int y = 0; y < size.height; ++y) {
    pixels.insert(pixels.end(), bytes.begin() + offset + fileRow * y,
                  bytes.begin() + offset + fileRow * y + row);
  }
  return pixels;
}

// Pattern frames as the pictures both programs should make of them: the reference colour
// conversion, box averages of a whole reduction, bottom row first. Kept, as each is asked often.
class ReferencePictures {
 public:
  ReferencePictures(const PatternVideo& video, PictureSize size) : m_video(video), m_size(size) {}

  const std::vector<uint8_t>& Of(int64_t index) {
    auto found = m_made.find(index);
    if (found == m_made.end()) found = m_made.emplace(index, Make(index)).first;
    return found->second;
  }

 private:
  std::vector<uint8_t> Make(int64_t index) const {
    const int width = m_video.width, height = m_video.height;
    std::vector<uint8_t> yuy2(static_cast<size_t>(width) * 2 * height);
    sources::DrawPatternFrame(index, width, height, yuy2.data());
    std::vector<BYTE> argb(static_cast<size_t>(width) * 4 * height);
    ConvertYUY2ToARGB_Reference(yuy2.data(), width, height, width * 2, argb.data(), width, height, width * 4);
    // Each picture pixel averages the frame pixels of its share: whole boxes for a whole reduction.
    std::vector<uint8_t> picture;
    for (int y = m_size.height - 1; y >= 0; --y) {
      const int top = y * height / m_size.height, bottom = (y + 1) * height / m_size.height;
      for (int x = 0; x < m_size.width; ++x) {
        const int left = x * width / m_size.width, right = (x + 1) * width / m_size.width;
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int sy = top; sy < bottom; ++sy) {
            for (int sx = left; sx < right; ++sx) sum += argb[(sy * width + sx) * 4 + c];
          }
          picture.push_back(static_cast<uint8_t>(sum / ((bottom - top) * (right - left))));
        }
      }
    }
    return picture;
  }

  const PatternVideo m_video;
  const PictureSize m_size;
  std::map<int64_t, std::vector<uint8_t>> m_made;
};

// Needs a non-empty a and a b at least as long; IdentifyFrame returns before this for an
// unreadable file.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

// The frame near `around` whose reference picture the pixels are closest to; -1 for none.
int64_t IdentifyPicture(const std::vector<uint8_t>& picture, int64_t around, ReferencePictures& references) {
  if (picture.empty()) return -1;
  int64_t best = -1;
  double bestDifference = std::numeric_limits<double>::max();
  for (int64_t index = std::max<int64_t>(around - 3, 0); index <= around + 3; ++index) {
    const double difference = MeanDifference(picture, references.Of(index));
    if (difference < bestDifference) {
      bestDifference = difference;
      best = index;
    }
  }
  return best;
}

// The frame near `around` whose reference picture the file is closest to; -1 when unreadable.
int64_t IdentifyFrame(const std::string& file, int64_t around, PictureSize size,
                      ReferencePictures& references) {
  return IdentifyPicture(ReadBitmap(file, size), around, references);
}

std::string SizeText(PictureSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Where a tile lies on a sheet, from its top left corner.
struct Place {
  int x;
  int y;
};

// Tile `place` of a 24-bit sheet's pixels (bottom row first), bottom row first.
std::vector<uint8_t> CutTile(const std::vector<uint8_t>& sheet, PictureSize sheetSize, Place place,
                             PictureSize tile) {
  std::vector<uint8_t> pixels;
  if (sheet.empty()) return pixels;
  for (int y = place.y + tile.height - 1; y >= place.y; --y) {
    const size_t start = (static_cast<size_t>(sheetSize.height - 1 - y) * sheetSize.width + place.x) * 3;
    pixels.insert(pixels.end(), sheet.begin() + start, sheet.begin() + start + tile.width * 3);
  }
  return pixels;
}

// The size of a 24-bit bitmap file's picture, {0, 0} when it is none.
PictureSize BitmapSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t header[26] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
  auto little = [&](size_t at) {
    return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24;
  };
  return {little(18), little(22)};
}

// Whether two sheets (24-bit bitmap files) show the same frames in their count tiles: tile i lies at
// places(i) on ours and on theirs, and shows a frame near around(i).
std::string CompareTiles(const std::string& ours, const std::string& theirs, int count, PictureSize tile,
                         const std::function<std::pair<Place, Place>(int)>& places,
                         const std::function<int64_t(int)>& around, const PatternVideo& video) {
  const PictureSize ourSize = BitmapSize(ours), theirSize = BitmapSize(theirs);
  const std::vector<uint8_t> ourSheet = ReadBitmap(ours, ourSize), theirSheet = ReadBitmap(theirs, theirSize);
  ReferencePictures references(video, tile);
  int same = 0;
  std::string first;
  for (int i = 0; i < count; ++i) {
    const auto [ourPlace, theirPlace] = places(i);
    const int64_t a = IdentifyPicture(CutTile(ourSheet, ourSize, ourPlace, tile), around(i), references);
    const int64_t b =
        IdentifyPicture(CutTile(theirSheet, theirSize, theirPlace, tile), around(i), references);
    if (a >= 0 && a == b) {
      ++same;
    } else if (first.empty()) {
      first = ", tile " + std::to_string(i + 1) + ": " + std::to_string(a) + " / " + std::to_string(b);
    }
  }
  return std::to_string(same) + " of " + std::to_string(count) + " tiles the same" + first;
}

// One comparison: the commands of each program writing pictures of the format given, and the
// pictures to compare afterwards: ours and ffmpeg's file of each, and the frame expected near.
struct Job {
  std::string name;
  PictureSize size;
  std::function<std::vector<std::vector<std::string>>(const std::string&extension)> ours, theirs;
  std::function<std::vector<std::pair<std::string, std::string>>(const std::string& extension)> pictures;
  std::function<int64_t(size_t picture)> expectedFrame;
  // Set: compares the frames itself, given the bitmaps of one run each.
  std::function<std::string(const PatternVideo& video)> compare = nullptr;
};

struct Timing {
  double ours = -1;
  double theirs = -1;
  double lowestRatio = 0;
  double highestRatio = 0;
};

// Rounds of one run each, ours and ffmpeg's taking turns (which goes first alternates), so both see
// the same other work on the machine.
Timing TimePaired(const Job& job, int rounds) {
  const auto ours = job.ours("png"), theirs = job.theirs("png");
  std::vector<double> oursRounds, theirRounds, ratios;
  for (int round = 0; round < rounds; ++round) {
    double a = 0, b = 0;
    if (round % 2 == 0) {
      a = TimeRun(ours);
      b = TimeRun(theirs);
    } else {
      b = TimeRun(theirs);
      a = TimeRun(ours);
    }
    if (a < 0 || b < 0) return {};
    oursRounds.push_back(a);
    theirRounds.push_back(b);
    ratios.push_back(a / b);
  }
  return {Median(oursRounds), Median(theirRounds), *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end())};
}

// Whether both programs pick the same frames: one more run of each, writing bitmaps.
std::string CompareFrames(const Job& job, const PatternVideo& video) {
  if (TimeRun(job.ours("bmp")) < 0 || TimeRun(job.theirs("bmp")) < 0) return "a run failed";
  if (job.compare) return job.compare(video);
  ReferencePictures references(video, job.size);
  const auto pictures = job.pictures("bmp");
  size_t same = 0;
  std::string first;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int64_t around = job.expectedFrame(i);
    const int64_t ours = IdentifyFrame(pictures[i].first, around, job.size, references);
    const int64_t theirs = IdentifyFrame(pictures[i].second, around, job.size, references);
    if (ours >= 0 && ours == theirs) {
      ++same;
    } else if (first.empty()) {
      first =
          ", picture " + std::to_string(i + 1) + ": " + std::to_string(ours) + " / " + std::to_string(theirs);
    }
  }
  if (pictures.size() == 1) {
    return std::to_string(IdentifyFrame(pictures[0].first, job.expectedFrame(0), job.size, references)) +
           " / " +
           std::to_string(IdentifyFrame(pictures[0].second, job.expectedFrame(0), job.size, references)) +
           (same == 1 ? ", same" : ", DIFFERENT");
  }
  return std::to_string(same) + " of " + std::to_string(pictures.size()) + " the same" + first;
}

std::vector<std::string> FfmpegSnapshot(const std::string& video, double seconds, PictureSize size,
                                        const std::string& file) {
  char at[32];
  std::snprintf(at, sizeof at, "%g", seconds);
  return {"ffmpeg", "-nostdin", "-v",        "error", "-y", "-ss",          at,
          "-i",     video,      "-frames:v", "1",     "-s", SizeText(size), file};
}

void PrintRow(const std::string& job, const Timing& timing, const std::string& frames) {
  std::printf("| %-44s | %9.3f | %9.3f | %5.2f | %4.2f-%4.2f | %s |\n", job.c_str(), timing.ours,
              timing.theirs, timing.ours / timing.theirs, timing.lowestRatio, timing.highestRatio,
              frames.c_str());
  std::fflush(stdout);
}

}  // namespace
}  // namespace znsshot::bench

int main(int argc, char** argv) {
  using namespace znsshot::bench;
  namespace fs = std::filesystem;
  const PatternVideo video;
  av_log_set_level(AV_LOG_ERROR);
  const std::string path =
      argc > 1 ? argv[1] : (fs::temp_directory_path() / "znsshot-bench-60s-1080p30.mp4").string();
  if (!fs::exists(path)) {
    std::string encoder, error;
    const auto begun = std::chrono::steady_clock::now();
    if (!WritePatternVideo(path, video, &encoder, &error)) {
      std::fprintf(stderr, "host_bench: cannot make %s: %s\n", path.c_str(), error.c_str());
      fs::remove(path);
      return 1;
    }
    std::printf("made %s with %s in %.1f s\n", path.c_str(), encoder.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
  }
  if (RunQuietly({"ffmpeg", "-version"}) != 0) {
    std::fprintf(stderr, "host_bench: the ffmpeg program is not installed (scripts/bootstrap installs it)\n");
    return 1;
  }
  const fs::path folder = fs::temp_directory_path() / ("znsshot-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  auto file = [&](const std::string& name) { return (folder / name).string(); };
  const std::string program = ZNSSHOT_PROGRAM;

  std::vector<Job> jobs;
  // The series at decoding speed: every frame decoded, one picture a second from 0.5 s.
  const PictureSize small{320, 180};
  jobs.push_back({"series of 60 at 320x180, 0.5 s on every 1 s", small,
                  [=](const std::string& ext) {
                    return std::vector<std::vector<std::string>>{
                        {program, "series", path, "--start", "0.5", "--every", "1", "--count", "60", "--size",
                         SizeText(small), "-o", file("ours-{index}." + ext)}};
                  },
                  [=](const std::string& ext) {
                    return std::vector<std::vector<std::string>>{
                        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-vf",
                         "fps=fps=1:start_time=0.5:round=up,scale=" + SizeText(small),
                         file("ffmpeg-%03d." + ext)}};
                  },
                  [=](const std::string& ext) {
                    std::vector<std::pair<std::string, std::string>> pictures;
                    for (int i = 1; i <= 60; ++i) {
                      char ours[16], theirs[16];
                      std::snprintf(ours, sizeof ours, "%02d", i);
                      std::snprintf(theirs, sizeof theirs, "%03d", i);
                      pictures.emplace_back(file(std::string("ours-") + ours + "." + ext),
                                            file(std::string("ffmpeg-") + theirs + "." + ext));
                    }
                    return pictures;
                  },
                  [=](size_t i) { return static_cast<int64_t>(i) * video.fps + video.fps / 2; }});
  for (const auto& [seconds, size] : {std::pair{30, small}, std::pair{45, PictureSize{640, 360}}}) {
    jobs.push_back({"snapshot at " + std::to_string(seconds) + " s, " + SizeText(size), size,
                    [=](const std::string& ext) {
                      return std::vector<std::vector<std::string>>{
                          {program, "snap", path, "--at", std::to_string(seconds), "--size", SizeText(size),
                           "-o", file("ours." + ext)}};
                    },
                    [=](const std::string& ext) {
                      return std::vector<std::vector<std::string>>{
                          FfmpegSnapshot(path, seconds, size, file("ffmpeg." + ext))};
                    },
                    [=](const std::string& ext) {
                      return std::vector<std::pair<std::string, std::string>>{
                          {file("ours." + ext), file("ffmpeg." + ext)}};
                    },
                    [=](size_t) { return static_cast<int64_t>(seconds) * video.fps; }});
  }
  // The fixed cost of a run: starting the program and opening the file (its facts and first frame),
  // against ffprobe's reading of the same facts. No pictures.
  jobs.push_back({"info, against ffprobe -show_streams", small,
                  [=](const std::string&) {
                    return std::vector<std::vector<std::string>>{{program, "info", path}};
                  },
                  [=](const std::string&) {
                    return std::vector<std::vector<std::string>>{
                        {"ffprobe", "-v", "error", "-show_streams", "-select_streams", "v", path}};
                  },
                  nullptr, nullptr, [](const PatternVideo&) { return std::string("no pictures"); }});
  const PictureSize third{640, 360};
  jobs.push_back({"series of 10 at 640x360, 45 s to 54 s", third,
                  [=](const std::string& ext) {
                    return std::vector<std::vector<std::string>>{
                        {program, "series", path, "--start", "45", "--every", "1", "--count", "10", "--size",
                         SizeText(third), "-o", file("ours-{index}." + ext)}};
                  },
                  [=](const std::string& ext) {
                    std::vector<std::vector<std::string>> commands;
                    for (int i = 0; i < 10; ++i)
                      commands.push_back(FfmpegSnapshot(path, 45 + i, third,
                                                        file("ffmpeg-" + std::to_string(i + 1) + "." + ext)));
                    return commands;
                  },
                  [=](const std::string& ext) {
                    std::vector<std::pair<std::string, std::string>> pictures;
                    for (int i = 1; i <= 10; ++i) {
                      char ours[16];  // {index} has as many digits as the count
                      std::snprintf(ours, sizeof ours, "%02d", i);
                      pictures.emplace_back(file(std::string("ours-") + ours + "." + ext),
                                            file("ffmpeg-" + std::to_string(i) + "." + ext));
                    }
                    return pictures;
                  },
                  [=](size_t i) { return static_cast<int64_t>(45 + i) * video.fps; }});

  // Preview sprites, a 160x90 tile a second onto sheets of 10 x 10: one sheet of 60 tiles, 6 rows of
  // ours (the rows it uses) and ffmpeg's whole grid, padded. A plain fps=1 takes frame 30k + 14 for
  // second k; rounding up takes the frame showing at k s, as ours does, for the same work.
  const PictureSize tile{160, 90};
  jobs.push_back({"sprites every 1 s, 160x90 tiles on 10x10", tile,
                  [=](const std::string& ext) {
                    return std::vector<std::vector<std::string>>{
                        {program, "sprites", path, "--every", "1", "--format", ext, "-o", file("ours.vtt")}};
                  },
                  [=](const std::string& ext) {
                    return std::vector<std::vector<std::string>>{
                        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-vf",
                         "fps=fps=1:round=up,scale=160:-2,tile=10x10", file("ffmpeg-%d." + ext)}};
                  },
                  nullptr, nullptr,
                  [=](const PatternVideo& video) {
                    // Both pack the tiles edge to edge, row by row.
                    const auto places = [=](int i) {
                      const Place place{i % 10 * tile.width, i / 10 * tile.height};
                      return std::pair{place, place};
                    };
                    return CompareTiles(
                        file("ours-1.bmp"), file("ffmpeg-1.bmp"), 60, tile, places,
                        [=](int i) { return static_cast<int64_t>(i) * video.fps; }, video);
                  }});

  // A contact sheet of 4 x 4 pictures at the middles of 16 equal parts, 1280 wide, against ffmpeg's
  // select of the same 16 frames (by number: the frame showing at each time), scaled to our tiles'
  // size and tiled with the same margin; ffmpeg's sheet has no header line.
  {
    std::string error;
    const std::optional<znsshot::image::SheetLayout> layout =
        znsshot::image::PlanSheet(1280, 4, 4, video.width, video.height, &error);
    if (!layout) {
      std::fprintf(stderr, "host_bench: %s\n", error.c_str());
      return 1;
    }
    const PictureSize sheetTile{layout->tileWidth, layout->tileHeight};
    const int frames = video.seconds * video.fps;
    const auto frameOf = [=](size_t i) { return static_cast<int64_t>((2 * i + 1) * frames / 32); };
    std::string select;
    for (size_t i = 0; i < 16; ++i)
      select += (i ? "+" : "") + std::string("eq(n\\,") + std::to_string(frameOf(i)) + ")";
    const std::string margin = std::to_string(layout->margin);
    jobs.push_back(
        {"sheet of 4x4, 1280 wide", sheetTile,
         [=](const std::string& ext) {
           return std::vector<std::vector<std::string>>{
               {program, "sheet", path, "--grid", "4x4", "--width", "1280", "-o", file("ours-sheet." + ext)}};
         },
         [=](const std::string& ext) {
           return std::vector<std::vector<std::string>>{
               {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-vf",
                "select=" + select + ",scale=" + SizeText(sheetTile) + ",tile=4x4:margin=" + margin +
                    ":padding=" + margin,
                "-frames:v", "1", file("ffmpeg-sheet." + ext)}};
         },
         nullptr, nullptr,
         [=](const PatternVideo& video) {
           // Ours lies as its layout says; ffmpeg's tiles one margin apart from its edges.
           const auto places = [=](int i) {
             return std::pair<Place, Place>{{layout->TileX(i), layout->TileY(i)},
                                            {layout->margin + i % 4 * (sheetTile.width + layout->margin),
                                             layout->margin + i / 4 * (sheetTile.height + layout->margin)}};
           };
           return CompareTiles(
               file("ours-sheet.bmp"), file("ffmpeg-sheet.bmp"), 16, sheetTile, places,
               [=](int i) { return frameOf(static_cast<size_t>(i)); }, video);
         }});
  }

  const std::string only = argc > 2 ? argv[2] : "";
  const int rounds = argc > 3 ? std::max(std::atoi(argv[3]), 1) : kRounds;
  std::printf(
      "%s: %dx%d, %d frames per second, %d s, a key frame every %d frames; %u cores; %d paired rounds\n",
      path.c_str(), video.width, video.height, video.fps, video.seconds, video.keyFrameInterval,
      std::thread::hardware_concurrency(), rounds);
  std::printf("| %-44s | %9s | %9s | %5s | %9s | %s |\n", "job", "znsshot s", "ffmpeg s", "ratio", "rounds",
              "frames (znsshot / ffmpeg)");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str(), std::string(7, '-').c_str(), std::string(11, '-').c_str(),
              std::string(27, '-').c_str());
  bool failed = false;
  for (const Job& job : jobs) {
    if (!only.empty() && job.name.find(only) == std::string::npos) continue;
    const Timing timing = TimePaired(job, rounds);
    failed |= timing.ours < 0;
    PrintRow(job.name, timing, timing.ours < 0 ? "a run failed" : CompareFrames(job, video));
  }
  fs::remove_all(folder);
  return failed ? 1 : 0;
}
