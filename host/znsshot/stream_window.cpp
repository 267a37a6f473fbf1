// stream_window.cpp: the played stretch of a source and the end-of-stream check.
#include "host/znsshot/stream_window.h"

#include <algorithm>

#include "host/cli/time_text.h"

namespace znsshot::host {

std::optional<std::string> CheckTimeInStream(const SourceFacts& facts, int64_t time) {
  if (facts.duration <= 0 || time < facts.duration) return std::nullopt;
  return "time " + cli::FormatTime(time) + " is past the end of the stream (" +
         cli::FormatTime(facts.duration) + ")";
}

REFERENCE_TIME StopAfter(const SourceFacts& facts, int64_t last) {
  // A stream of unknown length (0) stops after the last time too, wherever it may end before.
  if (facts.duration <= 0) return last + 1;
  return std::min<REFERENCE_TIME>(facts.duration, last + 1);
}

}  // namespace znsshot::host
