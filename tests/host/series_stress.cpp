// series_stress.cpp: the series hand-off from the streaming thread to the writer, under load.
#include "series_stress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "video_file_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace znsshot::testing {
namespace {

// Runs the program many times at once over one shared video and checks what every run printed and
// wrote. RunSeriesStress makes the video, then its worker threads draw run numbers from a shared
// counter until the numbers run out. A worker keeps to a folder of its own, so overlapping runs
// share nothing but the video they read.
constexpr int kPictures = 10;

// The search resumes one character past the last match, not past its end, so overlapping matches
// count too.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

void RunSeriesStress(const std::string& program, const std::string& folder, int runs, int parallel) {
  const std::string video = folder + "/stress.mkv";
  const char* codec = avcodec_find_encoder_by_name("libx264") != nullptr ? "libx264" : "mpeg4";
  std::string error;
  ASSERT_TRUE(
      WritePatternVideo(video, {codec, "matroska", AV_PIX_FMT_YUV420P, 320, 240, 60, {30, 1}, 30}, &error))
      << error;

  // The shared counter hands a run number to one worker alone. A quick worker takes more runs than
  // a slow one, so the load lasts until the numbers are used up.
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int worker = 0; worker < parallel; ++worker) {
    workers.emplace_back([&, worker] {
      const std::string own = folder + "/worker-" + std::to_string(worker);
      std::filesystem::create_directories(own);
      for (int run = next++; run < runs; run = next++) {
        // Ten pictures 0.1 s apart end at 0.9 s, well inside the video's 60 frames at 30 a second,
        // which last 2 s.
        const std::vector<std::string> arguments = {
            "series",  video,     "--start", "0",
            "--every", "0.1",     "--count", std::to_string(kPictures),
            "--size",  "160x120", "-o",      own + "/s-{index}.png"};
        const bool onTerminal = run % 2 == 0;
        const ProgramResult result =
            onTerminal ? RunProgramOnTerminal(program, arguments, own) : RunProgram(program, arguments, own);
        const std::string what = "run " + std::to_string(run) + (onTerminal ? " (terminal)" : "");
        EXPECT_EQ(result.exitCode, 0) << what << ": " << result.err;
        EXPECT_EQ(Count(result.out, "wrote "), size_t(kPictures)) << what << ": " << result.out;
        EXPECT_EQ(result.err.find("znsshot:"), std::string::npos) << what << ": " << result.err;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << what << ": " << result.err;
        // On a terminal the standard error also carries progress text, so it has to be empty just
        // for the other runs.
        if (!onTerminal) {
          EXPECT_EQ(result.err, "") << what;
        }
        for (int index = 1; index <= kPictures; ++index) {
          const std::string file = own + "/s-" + (index < 10 ? "0" : "") + std::to_string(index) + ".png";
          EXPECT_TRUE(std::filesystem::is_regular_file(file)) << what << ": " << file;
        }
        // Emptying the folder keeps a picture of this run from passing for one that the worker's
        // next run failed to write.
        std::filesystem::remove_all(own);
        std::filesystem::create_directories(own);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace znsshot::testing
