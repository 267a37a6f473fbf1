// video_source_fuzzer.cpp: any bytes as a video file, through the FFmpeg source and on through
// ZNSShot in pool mode with a series running, as the host plays a file and seeks in it. Damaged
// data, odd sizes and odd time stamps may refuse the file or end its stream early; nothing may
// crash, hang, or write past a buffer, including FFmpeg, whose writes end at a guard page.
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/guarded_buffer.h"
#include "host/sources/ffmpeg_source.h"
#include "host/sources/source_frame_generator.h"
#include "tests/filter/filter_graph.h"

namespace {

using znsshot::sources::FfmpegSource;
using znsshot::sources::ReadResult;
using znsshot::sources::SeekTarget;
using znsshot::sources::SourceFrame;

constexpr int kFramesPlayed = 24;
constexpr size_t kMaxFrameBytes = size_t{1920} * 1088 * 2;

// The input as a file that FFmpeg opens by name, kept in memory.
class MemoryFile {
 public:
  MemoryFile() : m_fd(memfd_create("video", 0)) {}
  ~MemoryFile() {
    if (m_fd >= 0) close(m_fd);
  }
  // The file's name, now holding exactly these bytes; empty if it cannot.
  std::string Hold(const uint8_t* data, size_t size) {
    if (m_fd < 0 || ftruncate(m_fd, 0) != 0) return "";
    if (size > 0 && pwrite(m_fd, data, size, 0) != static_cast<ssize_t>(size)) return "";
    return "/proc/self/fd/" + std::to_string(m_fd);
  }

 private:
  int m_fd;
};

void OnPicture(BITMAP*, REFERENCE_TIME, DWORD) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  const std::string path = file.Hold(data, size);
  std::string error;
  std::unique_ptr<FfmpegSource> source = path.empty() ? nullptr : FfmpegSource::Open(path, &error);
  if (!source || source->FrameBytes() > kMaxFrameBytes) return 0;

  znsshot::test::FilterGraph graph;
  graph.sink()->Pin()->m_recordSamples = false;
  if (FAILED(graph.Connect(znsshot::sources::SourceFrameGenerator::Yuy2Type(*source))) ||
      FAILED(graph.Pause())) {
    return 0;
  }
  IZNSShot4* history = graph.As<IZNSShot4>(IID_IZNSShot4);
  history->SetSnapShotBufferMaxSize(8);
  history->SetSnapShotKeepBuffer(TRUE);  // as the host has it: a series picture needs no later sample
  // As the host has it: each sample ends where the next one starts.
  REFERENCE_TIME stampedStops = 0;
  graph.As<IZNSShotSetting>(IID_IZNSShotSetting)->SetConfig(ZNSSHOT_CONFIG_FRAME_DURATION, &stampedStops);
  const REFERENCE_TIME interval = std::max<int64_t>(source->FrameDuration(), 1) * 3 / 2;
  history->SnapShotContinue(OnPicture, 0, 6, interval, 0, 16, 12);

  znsshot::testing::GuardedBuffer frame(source->FrameBytes());
  if (frame.data() == nullptr) return 0;
  std::vector<BYTE> bytes;
  auto play = [&](int frames) {
    SourceFrame times;
    for (int i = 0; i < frames; ++i) {
      if (source->ReadNextFrame(frame.data(), frame.size(), &times, &error) != ReadResult::Frame) return;
      bytes.assign(frame.data(), frame.data() + frame.size());
      graph.source()->Push(bytes, times.start, times.stop);
    }
  };
  play(kFramesPlayed);
  // Back into the middle, as a snapshot at a time seeks, and on from there.
  if (source->Seek(source->Duration() / 2, SeekTarget::FrameContaining, &error)) play(4);
  if (source->Seek(source->Duration(), SeekTarget::KeyFrameBefore, &error)) play(2);
  graph.FilterInput()->EndOfStream();  // a request for a time past every frame ends at once

  std::vector<BYTE> pixels(16 * 12 * 3);
  BITMAP picture = {};
  picture.bmBits = pixels.data();
  history->SnapShot4(&picture, 16, 12, source->Duration() / 3);
  return 0;
}
