// stream_window.cpp: the played stretch of a source and the end-of-stream check.
#include "host/znsshot/stream_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "host/cli/time_text.h"
#include "host/sources/open_source.h"
#include "host/znsshot/terminal.h"

namespace znsshot::host {

std::optional<std::string> CheckTimeInStream(const SourceFacts& facts, int64_t time) {
  if (facts.duration <= 0 || time < facts.duration) return std::nullopt;
  return "time " + cli::FormatTime(time) + " is past the end of the stream (" +
         cli::FormatTime(facts.duration) + ")";
}

namespace {

// A progress line on a terminal while the frames up to a far one are decoded, a few times a second.
class CountingProgress {
 public:
  explicit CountingProgress(int64_t frames) : m_frames(frames), m_shown(StandardErrorIsTerminal()) {}
  ~CountingProgress() {
    if (m_shown) std::fprintf(stderr, "\n");
  }
  CountingProgress(const CountingProgress&) = delete;
  CountingProgress& operator=(const CountingProgress&) = delete;

  void Counted(int64_t counted) {
    const auto now = std::chrono::steady_clock::now();
    if (!m_shown || (counted < m_frames && now < m_next)) return;
    m_next = now + std::chrono::milliseconds(250);
    std::fprintf(stderr, "\rcounting frames: %lld of %lld", static_cast<long long>(counted),
                 static_cast<long long>(m_frames));
    std::fflush(stderr);
  }

 private:
  const int64_t m_frames;
  const bool m_shown;
  std::chrono::steady_clock::time_point m_next;
};

// The start of frame `number`, counted from 0 as the frames are decoded from the stream's start.
std::optional<int64_t> FrameStart(int64_t number, const cli::SourceArguments& arguments, std::string* error) {
  std::unique_ptr<sources::FrameSource> source = sources::OpenSource(arguments.ToSourceOptions(), error);
  if (!source) return std::nullopt;
  std::vector<uint8_t> frame(source->FrameBytes());
  CountingProgress progress(number + 1);
  for (int64_t counted = 0;; ++counted) {
    sources::SourceFrame read;
    switch (source->ReadNextFrame(frame.data(), frame.size(), &read, error)) {
      case sources::ReadResult::Failed:
        return std::nullopt;
      case sources::ReadResult::End:
        *error = "frame " + std::to_string(number) + " is past the end of the stream (" +
                 std::to_string(counted) + " frames)";
        return std::nullopt;
      case sources::ReadResult::Frame:
        progress.Counted(counted + 1);
        if (counted == number) return read.start;
        break;
    }
  }
}

}  // namespace

std::optional<int64_t> ResolveTime(const cli::StreamTime& time, const cli::SourceArguments& source,
                                   const SourceFacts& facts, std::string* error) {
  if (time.kind == cli::StreamTime::Kind::Frame) return FrameStart(time.value, source, error);
  return cli::ResolveStreamTime(time, facts.duration, error);
}

REFERENCE_TIME StopAfter(const SourceFacts& facts, int64_t last) {
  // A stream of unknown length (0) stops after the last time too, wherever it may end before.
  if (facts.duration <= 0) return last + 1;
  return std::min<REFERENCE_TIME>(facts.duration, last + 1);
}

}  // namespace znsshot::host
