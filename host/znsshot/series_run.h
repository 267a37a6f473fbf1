// series_run.h: a continuous series of the filter played through a session: its catch times, the
// filter's callbacks handed to a command's own picture step, and the wait for the stream's end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/cli/arguments.h"
#include "host/graph/frame_hold.h"
#include "host/znsshot/picture_writer.h"
#include "host/znsshot/session.h"
#include "platform/dshow.h"

namespace znsshot::host {

// The catch times of a series: count pictures from start, every `every` units; or, spread over a
// stream `length` long, at the middles of count equal parts, (i + 0.5) x length / count exactly.
struct SeriesTimes {
  int64_t start = 0;
  int64_t every = 0;
  int32_t count = 0;
  int64_t length = 0;  // above 0: spread
  // Picture i's catch time (from 0); i * every is known to fit.
  int64_t CatchTime(int64_t i) const {
    if (length > 0) return static_cast<int64_t>((2 * i + 1) * static_cast<__int128>(length) / (2 * count));
    return start + i * every;
  }
  // The last catch time, or nullopt when it does not fit the time type.
  std::optional<int64_t> LastCatchTime() const;
};

// count catch times at the middles of count equal stretches of the whole stream,
// (i + 0.5) x length / count. Nullopt with a one-line reason when the stream tells no length or is
// too short; `what` names the request in it ("--spread", "a sheet").
std::optional<SeriesTimes> SpreadTimes(const SourceFacts& facts, int32_t count, const std::string& what,
                                       std::string* error);

// One picture of a series as the streaming thread hands it over; the picture is valid only during
// the call.
struct SeriesPicture {
  const BITMAP& picture;
  int32_t index;  // from 1
  REFERENCE_TIME catchTime;
  graph::FrameHold::FrameInterval frame;  // the frame the filter made it from (start == stop: not known)
};

struct SeriesSteps {
  // On the streaming thread, for each picture in turn; false ends the series, with the reason in
  // error (empty when the writer was cancelled).
  std::function<bool(const SeriesPicture& picture, std::string* error)> take;
  // "wrote 3 of 10 pictures": what is done, for the report of a stuck stream.
  std::function<std::string()> written;
  // On the command's thread about every tenth of a second while the stream plays (progress lines).
  std::function<void()> eachSlice;
};

struct SeriesOutcome {
  enum class End { Done, Refused, Interrupted, Failed };
  End end = End::Done;
  // Refused: why nothing played; Failed: the stream's, the filter's or the step's failure.
  std::string error;
};

// Plays the series on the session's connected graph and waits for it: pictures times.count of
// `size`, each handed to steps.take. At the end the writer is finished (its last pictures written)
// or, after an interrupt or a failure, cancelled. A stuck stream ends the process with its report.
// The caller holds an InterruptCatch meanwhile, and for as long as it writes what follows.
SeriesOutcome PlaySeries(Session& session, const SeriesTimes& times, const cli::PictureSize& size,
                         PictureWriter& writer, const SeriesSteps& steps);

}  // namespace znsshot::host
