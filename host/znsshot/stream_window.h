// stream_window.h: which stretch of the source a command plays, and times outside the stream.
#pragma once

#include <optional>
#include <string>

#include "host/cli/stream_time.h"
#include "host/znsshot/session.h"

namespace znsshot::host {

// The one-line reason a picture cannot be taken at time, or nullopt: a time at or past the end of a
// stream whose length is known.
std::optional<std::string> CheckTimeInStream(const SourceFacts& facts, int64_t time);

// The time from the stream's first frame that `time` names in the stream `source` opened to (facts).
// A frame number is counted by decoding the stream from its start; the time is the frame's start.
// Nullopt with a one-line reason when the stream has no such time (a share of a stream of unknown
// length, a frame past its last).
std::optional<int64_t> ResolveTime(const cli::StreamTime& time, const cli::SourceArguments& source,
                                   const SourceFacts& facts, std::string* error);

// Where the stream stops so that the frame holding `last` is the last one to play.
REFERENCE_TIME StopAfter(const SourceFacts& facts, int64_t last);

}  // namespace znsshot::host
