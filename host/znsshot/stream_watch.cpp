// stream_watch.cpp: waiting in slices, watching the progress between them.
#include "host/znsshot/stream_watch.h"

#include <cstdio>
#include <cstdlib>

#include "host/cli/time_text.h"
#include "host/znsshot/interrupts.h"

namespace znsshot::host {

// Hands the caller's step one slice at a time and, after each unfinished slice, compares the
// progress count with the last one seen; the stall limit runs from the last change. Interrupts are
// tested before each slice, and a finished step wins over a stall. StuckReport words a stuck wait,
// and QuitStuck ends the process with such a report.
StreamWatch::End StreamWatch::Wait(const std::function<bool(DWORD sliceMs)>& step) const {
  using Clock = std::chrono::steady_clock;
  uint64_t seen = m_progress();
  Clock::time_point lastMove = Clock::now();
  for (;;) {
    if (Interrupted()) return End::Interrupted;
    if (step(kSliceMs)) return End::Done;
    const uint64_t now = m_progress();
    // Any change counts as movement, not just growth. An excused slice restarts the limit too.
    if (now != seen || (m_excused && m_excused())) {
      seen = now;
      lastMove = Clock::now();
    } else if (Clock::now() - lastMove >= m_stallLimit) {
      return End::Stuck;
    }
  }
}

std::string StuckReport(std::chrono::milliseconds stallLimit, const std::string& waitingFor,
                        std::optional<REFERENCE_TIME> lastFrameStart) {
  const std::string lastFrame = lastFrameStart
                                    ? "the source's last frame began at " + cli::FormatTime(*lastFrameStart)
                                    : "the source made no frame";
  return "the stream is stuck: nothing moved for " + std::to_string(stallLimit.count() / 1000) +
         " s while waiting for " + waitingFor + " (" + lastFrame + ")";
}

void QuitStuck(const std::string& report) {
  std::fflush(stdout);
  std::fprintf(stderr, "znsshot: %s\n", report.c_str());
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers, so no cleanup can block on a held thread.
  std::_Exit(1);
}

}  // namespace znsshot::host
