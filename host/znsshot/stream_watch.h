// stream_watch.h: the host's wait for a stream, bounded by the stream's progress instead of a clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/dshow.h"

namespace znsshot::host {

// A stream may take as long as it needs while it moves, but one that shows no progress for the
// stall limit is stuck: the host stops waiting and says what it waited for. An interrupt ends the
// wait too.
class StreamWatch {
 public:
  static constexpr std::chrono::milliseconds kStallLimit{60000};
  static constexpr DWORD kSliceMs = 100;  // also how soon an interrupt is seen

  // progress: a count that grows while the stream moves (frames made, pictures written). excused:
  // true while the work waits on the user rather than on the stream (output to a paused terminal);
  // that time is no stall.
  explicit StreamWatch(std::function<uint64_t()> progress, std::function<bool()> excused = nullptr,
                       std::chrono::milliseconds stallLimit = kStallLimit)
      : m_progress(std::move(progress)), m_excused(std::move(excused)), m_stallLimit(stallLimit) {}

  enum class End { Done, Interrupted, Stuck };
  // Calls step with a slice of time to wait until it returns true.
  End Wait(const std::function<bool(DWORD sliceMs)>& step) const;

  std::chrono::milliseconds StallLimit() const { return m_stallLimit; }

 private:
  const std::function<uint64_t()> m_progress;
  const std::function<bool()> m_excused;
  const std::chrono::milliseconds m_stallLimit;
};

// "the stream is stuck: nothing moved for 60 s while waiting for <waitingFor> (the source's last
// frame began at 0:02.96)".
std::string StuckReport(std::chrono::milliseconds stallLimit, const std::string& waitingFor,
                        std::optional<REFERENCE_TIME> lastFrameStart);

// Writes "znsshot: <report>" and ends the process with exit code 1 at once: a thread held inside a
// library or a system call cannot be stopped, and waiting for it is the fault being reported.
[[noreturn]] void QuitStuck(const std::string& report);

}  // namespace znsshot::host
