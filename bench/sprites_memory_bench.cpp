// sprites_memory_bench.cpp: the peak memory of `znsshot sprites` as the stream grows. Pattern videos
// of a few lengths (made here, small frames) each get a sprite run at a short interval, and the
// child's peak resident size (getrusage's ru_maxrss) is reported beside the number of tiles and
// sheets: it should stay flat, one sheet being filled at a time. A snapshot of the same file is the
// anchor: what the program holds to play the file at all. A program to run by hand:
// sprites_memory_bench [minutes ...] (default 2 20).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "h264_pattern_video.h"
#include "quiet_child.h"

namespace znsshot::bench {
namespace {

struct Peak {
  ChildRun run;
  double seconds = 0;
};

Peak RunMeasured(const std::vector<std::string>& command) {
  const auto begun = std::chrono::steady_clock::now();
  Peak peak{RunQuietChild(command)};
  peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  return peak;
}

}  // namespace
}  // namespace znsshot::bench

int main(int argc, char** argv) {
  using namespace znsshot::bench;
  namespace fs = std::filesystem;
  av_log_set_level(AV_LOG_ERROR);
  std::vector<int> minutes;
  for (int i = 1; i < argc; ++i) minutes.push_back(std::max(std::atoi(argv[i]), 1));
  if (minutes.empty()) minutes = {2, 20};
  const std::string program = ZNSSHOT_PROGRAM;
  const std::string every = "0.5";  // two tiles a second: 100 tiles, a sheet, every 50 s
  const fs::path folder = fs::temp_directory_path() / ("znsshot-sprites-memory-" + std::to_string(getpid()));
  fs::create_directories(folder);

  std::printf("sprites --every %s, 160x90 tiles on sheets of 10x10, of 320x180 pattern videos at 25 fps\n",
              every.c_str());
  std::printf("| %-8s | %7s | %6s | %16s | %16s | %8s |\n", "length", "tiles", "sheets", "sprites peak MB",
              "snapshot peak MB", "sprites s");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(10, '-').c_str(), std::string(9, '-').c_str(),
              std::string(8, '-').c_str(), std::string(18, '-').c_str(), std::string(18, '-').c_str(),
              std::string(10, '-').c_str());
  bool failed = false;
  for (const int length : minutes) {
    PatternVideo video;
    video.width = 320;
    video.height = 180;
    video.fps = 25;
    video.seconds = length * 60;
    const std::string path =
        (fs::temp_directory_path() / ("znsshot-bench-" + std::to_string(length) + "min-180p.mp4")).string();
    if (!fs::exists(path)) {
      std::string encoder, error;
      if (!WritePatternVideo(path, video, &encoder, &error)) {
        std::fprintf(stderr, "sprites_memory_bench: cannot make %s: %s\n", path.c_str(), error.c_str());
        fs::remove(path);
        return 1;
      }
    }
    const fs::path run = folder / std::to_string(length);
    fs::create_directories(run);
    const Peak sprites =
        RunMeasured({program, "sprites", path, "--every", every, "-o", (run / "thumbs.vtt").string()});
    const Peak snapshot = RunMeasured({program, "snap", path, "-o", (run / "first.bmp").string()});
    size_t sheets = 0;
    for (const auto& entry : fs::directory_iterator(run)) sheets += entry.path().extension() == ".jpg";
    const long tiles = video.seconds * 2;
    failed |= sprites.run.exitCode != 0 || snapshot.run.exitCode != 0;
    std::printf("| %5d min | %7ld | %6zu | %16.1f | %16.1f | %8.1f |%s\n", length, tiles, sheets,
                sprites.run.peakKilobytes / 1024.0, snapshot.run.peakKilobytes / 1024.0, sprites.seconds,
                sprites.run.exitCode != 0 || snapshot.run.exitCode != 0 ? " a run failed" : "");
    std::fflush(stdout);
  }
  fs::remove_all(folder);
  return failed ? 1 : 0;
}
