// stream_window.h: which stretch of the source a command plays, and times outside the stream.
#pragma once

#include <optional>
#include <string>

#include "host/znsshot/session.h"

namespace znsshot::host {

// The one-line reason a picture cannot be taken at time, or nullopt: a time at or past the end of a
// stream whose length is known.
std::optional<std::string> CheckTimeInStream(const SourceFacts& facts, int64_t time);

// Where the stream stops so that the frame holding `last` is the last one to play.
REFERENCE_TIME StopAfter(const SourceFacts& facts, int64_t last);

}  // namespace znsshot::host
