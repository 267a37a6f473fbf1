// host_bench.cpp: znsshot against the ffmpeg command line on a 60 s 1920x1080 H.264 file made here:
// one frame-accurate snapshot at 45 s and a 10-picture series, wall times as ratios to ffmpeg's
// measured in the same run, and whether both picked the same frame. A program to run by hand.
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
#include <iterator>
#include <limits>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "h264_pattern_video.h"
#include "host/sources/test_pattern.h"
#include "pixel/yuy2_to_argb.h"

// Times two programs as child processes, then judges the pictures they leave behind. main makes
// the input video if it is absent, checks that ffmpeg starts, and hands command lists to TimeJob,
// which runs them through RunQuietly. IdentifyFrame then reads each bitmap with ReadBitmap and
// looks for the closest of the nearby pattern frames drawn by ReferencePicture. Timing has to come
// before identification, because the timed commands write the files. Failures travel as -1,
// whether for a command, a time or a frame.
extern char** environ;

namespace znsshot::bench {
namespace {

// The command lines spell this size out as 640x360; both must change together, or ReadBitmap turns
// every picture down.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 360;  // a third of 1920 x 1080 each way
constexpr int kRuns = 3;             // each job; the median counts

// Runs the command with its output discarded; its exit code, or -1.
int RunQuietly(const std::vector<std::string>& command) {
  // argv needs writable char pointers, so the words are copied; the copy must not change once its
  // pointers are taken.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order matters: after a failed spawn there is no child to wait for. A child killed by a
  // signal has no exit code and gives -1 too.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The median wall time of kRuns runs of the job's commands, in seconds; negative if one failed.
double TimeJob(const std::vector<std::vector<std::string>>& commands) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    // The clock covers the whole list, process start-up included, so ten ffmpeg commands add up to
    // one time that compares with a single series command.
    const auto begun = std::chrono::steady_clock::now();
    for (const auto& command : commands) {
      if (RunQuietly(command) != 0) return -1;
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A 24-bit bitmap file's pixels, bottom row first; empty when it is not one of the picture's size.
std::vector<uint8_t> ReadBitmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto little = [&](size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
  };
  // The length test comes first because little() reads without a bounds check. A bitmap stored top
  // row first has a negative height and is refused here.
  if (bytes.size() < 54 || little(18) != kPictureWidth || little(22) != kPictureHeight) return {};
  // Bitmap rows are padded to a multiple of 4 bytes. 640 * 3 = 1920 needs no padding, while a
  // width of 638 would give 1914, padded to 1916.
  const size_t row = kPictureWidth * 3, fileRow = (row + 3) / 4 * 4, offset = little(10);
  if (bytes.size() < offset + fileRow * kPictureHeight) return {};
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kPictureHeight; ++y) {
    pixels.insert(pixels.end(), bytes.begin() + offset + fileRow * y,
                  bytes.begin() + offset + fileRow * y + row);
  }
  return pixels;
}

// Pattern frame `index` as the picture both programs should make of it: the reference colour
// conversion, 3 x 3 pixel averages, bottom row first.
std::vector<uint8_t> ReferencePicture(int64_t index, const PatternVideo& video) {
  std::vector<uint8_t> yuy2(static_cast<size_t>(video.width) * 2 * video.height);
  sources::DrawPatternFrame(index, video.width, video.height, yuy2.data());
  std::vector<BYTE> argb(static_cast<size_t>(video.width) * 4 * video.height);
  ConvertYUY2ToARGB_Reference(yuy2.data(), video.width, video.height, video.width * 2, argb.data(),
                              video.width, video.height, video.width * 4);
  // 1920 / 640 = 3 serves both axes, so the height must shrink by the same factor: 1080 / 360 = 3.
  // Picture pixel (1, 0) averages columns 3 to 5 of rows 0 to 2.
  const int step = video.width / kPictureWidth;
  std::vector<uint8_t> picture;
  for (int y = kPictureHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // Blue, green and red, in the order a bitmap stores them; the fourth byte is skipped.
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < step; ++dy) {
          for (int dx = 0; dx < step; ++dx)
            sum += argb[((y * step + dy) * video.width + x * step + dx) * 4 + c];
        }
        picture.push_back(static_cast<uint8_t>(sum / (step * step)));
      }
    }
  }
  return picture;
}

// Needs a non-empty a and a b at least as long; IdentifyFrame returns before this for an
// unreadable file.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

// The frame near `around` whose reference picture the file is closest to; -1 when unreadable.
int64_t IdentifyFrame(const std::string& file, int64_t around, const PatternVideo& video) {
  const std::vector<uint8_t> picture = ReadBitmap(file);
  if (picture.empty()) return -1;
  int64_t best = -1;
  double bestDifference = std::numeric_limits<double>::max();
  // Seven candidates: for second 45 at 25 frames per second, around is 1125 and frames 1122 to
  // 1128 are drawn. On a tie the earliest stays.
  for (int64_t index = around - 3; index <= around + 3; ++index) {
    const double difference = MeanDifference(picture, ReferencePicture(index, video));
    if (difference < bestDifference) {
      bestDifference = difference;
      best = index;
    }
  }
  return best;
}

std::vector<std::string> FfmpegSnapshot(const std::string& video, int seconds, const std::string& file) {
  // -ss before -i seeks in the input instead of decoding from the start. -y is needed because
  // every run after the first overwrites the same file.
  return {"ffmpeg", "-nostdin", "-v",        "error", "-y", "-ss",     std::to_string(seconds),
          "-i",     video,      "-frames:v", "1",     "-s", "640x360", file};
}

void PrintRow(const char* job, double ours, double theirs, const std::string& frames) {
  std::printf("| %-36s | %9.3f | %9.3f | %5.2f | %s |\n", job, ours, theirs, ours / theirs, frames.c_str());
}

}  // namespace
}  // namespace znsshot::bench

int main(int argc, char** argv) {
  using namespace znsshot::bench;
  namespace fs = std::filesystem;
  const PatternVideo video;
  av_log_set_level(AV_LOG_ERROR);
  const std::string path =
      argc > 1 ? argv[1] : (fs::temp_directory_path() / "znsshot-bench-60s-1080p.mkv").string();
  // An existing file is used as it is, so it must hold the pattern at the size and frame rate in
  // video, or the frame numbers mean nothing.
  if (!fs::exists(path)) {
    std::string encoder, error;
    const auto begun = std::chrono::steady_clock::now();
    if (!WritePatternVideo(path, video, &encoder, &error)) {
      std::fprintf(stderr, "host_bench: cannot make %s: %s\n", path.c_str(), error.c_str());
      // A partial file left here would be taken for a finished one by the next run.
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
  // The process id keeps the pictures of simultaneous runs apart.
  const fs::path folder = fs::temp_directory_path() / ("znsshot-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  auto file = [&](const std::string& name) { return (folder / name).string(); };

  std::printf("%s: 1920x1080, 25 frames per second, a key frame every 10 s; pictures 640x360\n",
              path.c_str());
  std::printf("| %-36s | %9s | %9s | %5s | %s |\n", "job", "znsshot s", "ffmpeg s", "ratio",
              "frames (znsshot / ffmpeg)");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str(), std::string(7, '-').c_str(), std::string(27, '-').c_str());

  const double oursSnap =
      TimeJob({{ZNSSHOT_PROGRAM, "snap", path, "--at", "45", "--size", "640x360", "-o", file("ours.bmp")}});
  const double theirsSnap = TimeJob({FfmpegSnapshot(path, 45, file("ffmpeg.bmp"))});
  const int64_t oursFrame = IdentifyFrame(file("ours.bmp"), 45 * video.fps, video);
  const int64_t theirFrame = IdentifyFrame(file("ffmpeg.bmp"), 45 * video.fps, video);
  // Two unreadable pictures are both -1 and equal, so the extra test keeps them from counting as
  // the same.
  PrintRow("snapshot at 45 s", oursSnap, theirsSnap,
           std::to_string(oursFrame) + " / " + std::to_string(theirFrame) +
               (oursFrame == theirFrame && oursFrame >= 0 ? ", same" : ", DIFFERENT"));

  std::vector<std::vector<std::string>> theirSeries;
  for (int i = 0; i < 10; ++i) {
    // These names are not padded, ffmpeg-1.bmp to ffmpeg-10.bmp, unlike ours-01.bmp to
    // ours-10.bmp; the lookup below follows both forms.
    theirSeries.push_back(FfmpegSnapshot(path, 45 + i, file("ffmpeg-" + std::to_string(i + 1) + ".bmp")));
  }
  const double oursSeries = TimeJob({{ZNSSHOT_PROGRAM, "series", path, "--start", "45", "--every", "1",
                                      "--count", "10", "--size", "640x360", "-o", file("ours-{index}.bmp")}});
  const double theirsSeries = TimeJob(theirSeries);
  int same = 0;
  for (int i = 0; i < 10; ++i) {
    const int64_t around = (45 + i) * video.fps;
    char index[8];  // {index} has as many digits as the count
    std::snprintf(index, sizeof index, "%02d", i + 1);
    const int64_t ours = IdentifyFrame(file(std::string("ours-") + index + ".bmp"), around, video);
    same +=
        ours >= 0 && ours == IdentifyFrame(file("ffmpeg-" + std::to_string(i + 1) + ".bmp"), around, video);
  }
  PrintRow("series of 10, 45 s to 54 s every 1 s", oursSeries, theirsSeries,
           std::to_string(same) + " of 10 the same");
  fs::remove_all(folder);
  // Only a failed timing makes the exit code 1; differing frames show up in the table alone.
  return oursSnap < 0 || theirsSnap < 0 || oursSeries < 0 || theirsSeries < 0 ? 1 : 0;
}
