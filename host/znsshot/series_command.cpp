// series_command.cpp: `znsshot series`: a continuous series, one picture file per catch time.
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "host/cli/series_names.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"
#include "host/znsshot/commands.h"
#include "host/znsshot/interrupts.h"
#include "host/znsshot/picture_target.h"
#include "host/znsshot/picture_writer.h"
#include "host/znsshot/result_text.h"
#include "host/znsshot/session.h"
#include "host/znsshot/stream_watch.h"
#include "host/znsshot/stream_window.h"
#include "host/znsshot/terminal.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {
namespace {

// Pictures made but not yet written; a few let the stream run ahead of a slow disk.
constexpr size_t kQueuedPictures = 4;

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
};

// The callbacks of one series. They arrive on the streaming thread, which only names each picture
// and hands it to the writer: files and the terminal are the writer's thread's.
class SeriesPictures {
 public:
  SeriesPictures(const cli::Arguments& arguments, const SeriesTimes& times, IZNSShot3* control,
                 PictureWriter* writer, graph::FrameHold* frames)
      : m_arguments(arguments), m_times(times), m_control(control), m_writer(writer), m_frames(frames) {}

  void Take(BITMAP* picture, REFERENCE_TIME catchTime) {
    int32_t index = 0;
    {
      std::lock_guard lock(m_lock);
      if (m_ended || m_stopped) return;
      index = ++m_calls;
      if (index > m_arguments.count) {  // the end notice
        m_ended = true;
        return;
      }
    }
    if (picture == nullptr) {
      Stop("picture " + std::to_string(index) + " at " + cli::FormatTime(catchTime) +
           " could not be made: the filter had no frame for it");
      return;
    }
    const std::string file = cli::SeriesFileName(m_arguments.output, index, m_arguments.count, catchTime,
                                                 cli::InputName(m_arguments.sources.front().name));
    // This sample's frame: the source makes the next only after the filter has passed this one on.
    const graph::FrameHold::FrameInterval frame =
        m_frames->LastFrame().value_or(graph::FrameHold::FrameInterval{});
    if (!m_writer->Queue(*picture, file, catchTime, frame.start, frame.stop)) Stop(m_writer->Error());
  }

  // The catch time after the one just served (a spread series' set-time callback).
  int64_t NextCatchTime() {
    std::lock_guard lock(m_lock);
    return m_times.CatchTime(m_calls);
  }

  // True once the series will take no more pictures because of a failure.
  bool Stopped() {
    std::lock_guard lock(m_lock);
    return m_stopped;
  }
  // The failure that stopped the series, empty if none.
  std::string Error() {
    std::lock_guard lock(m_lock);
    return m_error;
  }
  // The picture the stream is to reach next, for a report of a stuck stream.
  std::string Due() {
    std::lock_guard lock(m_lock);
    if (m_calls >= m_arguments.count) return "the end of the stream after the last picture";
    return "picture " + std::to_string(m_calls + 1) + " of " + std::to_string(m_arguments.count) + " at " +
           cli::FormatTime(m_times.CatchTime(m_calls));
  }

 private:
  // From inside the callback: the filter allows it, and nothing more is called for this series.
  void Stop(std::string error) {
    {
      std::lock_guard lock(m_lock);
      m_stopped = true;
      m_error = std::move(error);
    }
    m_control->AbortSnapShotContinue();
  }

  const cli::Arguments& m_arguments;
  const SeriesTimes m_times;
  IZNSShot3* const m_control;
  PictureWriter* const m_writer;
  graph::FrameHold* const m_frames;
  std::mutex m_lock;
  int32_t m_calls = 0;
  bool m_ended = false;
  bool m_stopped = false;
  std::string m_error;  // empty when the writer was cancelled
};

// One series runs per process; the context value is no pointer, which would not fit a DWORD.
SeriesPictures* g_series = nullptr;
constexpr DWORD kSeriesContext = 0x5E21E5;

void OnSeriesPicture(BITMAP* picture, REFERENCE_TIME catchTime, DWORD context) {
  if (context == kSeriesContext && g_series != nullptr) g_series->Take(picture, catchTime);
}

void OnSeriesNextTime(REFERENCE_TIME, REFERENCE_TIME* nextCatchTime, DWORD context) {
  if (context == kSeriesContext && g_series != nullptr) *nextCatchTime = g_series->NextCatchTime();
}

struct SeriesRegistration {
  explicit SeriesRegistration(SeriesPictures* series) { g_series = series; }
  ~SeriesRegistration() { g_series = nullptr; }
};

// The series' times in the stream: from --start (or --frame) every --every, or with --spread the
// middles of count equal stretches of the whole stream, (i + 0.5) x length / count. Nullopt with a
// one-line reason when the stream has no such times.
std::optional<SeriesTimes> PlanSeries(const cli::Arguments& arguments, const SourceFacts& facts,
                                      std::string* error) {
  SeriesTimes times{0, arguments.every, arguments.count};
  if (arguments.spread) {
    if (facts.duration <= 0) {
      *error = "the stream does not say how long it is, so --spread has nothing to spread over";
      return std::nullopt;
    }
    times.length = facts.duration;
    times.every = facts.duration / arguments.count;  // for the summary line
    times.start = times.CatchTime(0);
    if (times.every == 0) {
      *error = "the stream is too short for " + std::to_string(arguments.count) + " pictures";
      return std::nullopt;
    }
    return times;
  }
  std::optional<int64_t> start = ResolveTime(arguments.start, arguments.sources.front(), facts, error);
  if (!start) return std::nullopt;
  times.start = *start;
  return times;
}

// The last catch time, or nullopt when it does not fit the time type.
std::optional<int64_t> LastCatchTime(const SeriesTimes& times) {
  if (times.length > 0) return times.CatchTime(times.count - 1);
  const int64_t steps = times.count - 1;
  if (steps > 0 && times.every > (std::numeric_limits<int64_t>::max() - times.start) / steps) {
    return std::nullopt;
  }
  return times.start + steps * times.every;
}

std::string WrittenCount(size_t written, int32_t count) {
  return "wrote " + std::to_string(written) + " of " + std::to_string(count) + " pictures";
}

// Each picture is named on the standard output once its file is complete, at once, so that a
// script reading a pipe knows what exists even if the program is killed. The progress line on a
// terminal stands in for those lines when they go to a file or a pipe.
class SeriesAnnouncer {
 public:
  SeriesAnnouncer(const cli::Arguments& arguments, const cli::PictureSize& size,
                  const std::set<std::string>* kept)
      : m_count(arguments.count),
        m_size(size),
        m_kept(kept),
        m_human(HumanLines(arguments)),
        m_json(arguments.json),
        // With --json the standard error carries the wrote lines, which show the progress.
        m_progress(!arguments.json && StandardErrorIsTerminal() && !StandardOutputIsTerminal()) {}

  void operator()(const PictureWriter::Written& written, size_t done) {
    if (m_kept->contains(written.file)) {
      std::fprintf(m_human, "skipped %s: it exists already\n", written.file.c_str());
    } else {
      std::fprintf(m_human, "wrote %s: %dx%d, caught at %s\n", written.file.c_str(), m_size.width,
                   m_size.height, cli::FormatTime(written.catchTime).c_str());
      if (m_json) {
        std::fputs(PictureJsonLine(written.file, written.catchTime, written.frameStart, written.frameStop,
                                   m_size, "series")
                       .c_str(),
                   stdout);
      }
    }
    std::fflush(stdout);
    if (m_progress) {
      std::fprintf(stderr, "\rseries: %zu of %d written, last %s", done, m_count, written.file.c_str());
      std::fflush(stderr);
      m_shown = true;
    }
  }
  // After the writer's thread ended.
  void EndProgress() {
    if (m_shown) std::fprintf(stderr, "\n");
  }

 private:
  const int32_t m_count;
  const cli::PictureSize m_size;
  const std::set<std::string>* const m_kept;
  std::FILE* const m_human;
  const bool m_json;
  const bool m_progress;
  bool m_shown = false;
};

}  // namespace

int RunSeries(const cli::Arguments& arguments) {
  const cli::SourceArguments& source = arguments.sources.front();
  const std::string firstFile =
      cli::SeriesFileName(arguments.output, 1, arguments.count, 0, cli::InputName(source.name));
  if (std::optional<std::string> bad = CheckPictureTarget(arguments, firstFile))
    return Fail(*bad, kExitUsage);
  std::string error;
  Session session;
  if (!session.Open(source, &error)) return Fail(error);
  const std::optional<SeriesTimes> times = PlanSeries(arguments, session.facts(), &error);
  if (!times) return Fail(error, kExitUsage);
  const std::optional<int64_t> last = LastCatchTime(*times);
  const std::optional<std::string> late =
      last ? CheckTimeInStream(session.facts(), *last) : std::optional<std::string>("the series is too long");
  if (late) return Fail("the series' last picture: " + *late, kExitUsage);
  const cli::PictureSize size =
      cli::ResolvePictureSize(arguments.size, session.facts().displaySize());
  if (!session.Connect(&error)) return Fail(error);

  ComPtr<IZNSShot3> control = session.Interface<IZNSShot3>(IID_IZNSShot3);
  if (!control) return Fail("the filter has no IZNSShot3: " + DescribeResult(E_NOINTERFACE));
  // Pictures are made from the frame each catch copies; without the option they are not.
  control->SetSnapShotKeepBuffer(TRUE);
  HRESULT hr = session.playback().SetPositions(times->start, StopAfter(session.facts(), *last));
  if (FAILED(hr)) return Fail("cannot seek to " + cli::FormatTime(times->start) + ": " + DescribeResult(hr));

  InterruptCatch interrupts;
  std::set<std::string> kept;  // -n: files that were there already; the writer's thread's alone
  SeriesAnnouncer announcer(arguments, size, &kept);
  PictureWriter writer(
      kQueuedPictures,
      [&](const BITMAP& picture, const std::string& file, std::string* error) {
        const image::FileOutcome outcome = WritePicture(arguments, picture, file, error);
        if (outcome == image::FileOutcome::Kept) kept.insert(file);
        return outcome != image::FileOutcome::Failed;
      },
      std::ref(announcer));
  SeriesPictures series(arguments, *times, control.Get(), &writer, &session.frames());
  SeriesRegistration registration(&series);
  hr = times->length > 0
           ? control->SnapShotContinueWithSetTime(OnSeriesPicture, OnSeriesNextTime, times->start,
                                                  times->count, kSeriesContext, size.width, size.height)
           : control->SnapShotContinue(OnSeriesPicture, times->start, times->count, times->every,
                                       kSeriesContext, size.width, size.height);
  if (FAILED(hr)) return Fail("the filter refused the series: " + DescribeResult(hr));
  hr = session.playback().Run();
  const StreamWatch watch([&] { return session.frames().FramesMade() + writer.Progress(); },
                          [&] { return writer.Announcing(); });
  StreamWatch::End end = StreamWatch::End::Done;
  if (SUCCEEDED(hr)) {
    // A series that failed needs nothing more of the stream.
    end = watch.Wait([&](DWORD sliceMs) {
      const HRESULT waited = session.playback().WaitForEnd(sliceMs);
      if (waited != VFW_E_TIMEOUT) hr = waited;
      return waited != VFW_E_TIMEOUT || series.Stopped() || !writer.Error().empty();
    });
  }
  if (end == StreamWatch::End::Stuck) {
    // Nothing is joined: what holds the stream may never let go.
    const std::string busy = writer.Busy();
    QuitStuck(StuckReport(watch.stallLimit(), busy.empty() ? series.Due() : busy,
                          session.frames().LastFrameStart()) +
              "; " + WrittenCount(writer.Done().size(), arguments.count));
  }
  if (end == StreamWatch::End::Done) {
    writer.Finish();  // the last pictures may still be on their way
  } else {
    // The file being written completes; the pictures behind it are dropped, and a stream held
    // waiting for room in the queue goes on until the graph stops.
    writer.Cancel();
  }
  control->AbortSnapShotContinue();
  announcer.EndProgress();

  const size_t written = writer.Done().size();
  if (end == StreamWatch::End::Interrupted) {
    return Fail("interrupted: " + WrittenCount(written, arguments.count), InterruptExitCode());
  }
  if (FAILED(hr)) {
    const std::string reason = session.SourceError().empty() ? DescribeResult(hr) : session.SourceError();
    return Fail("the stream failed: " + reason + "; " + WrittenCount(written, arguments.count));
  }
  for (const std::string& failure : {series.Error(), writer.Error()}) {
    if (!failure.empty()) return Fail(failure + "; " + WrittenCount(written, arguments.count));
  }
  if (written < static_cast<size_t>(arguments.count)) {
    return Fail("the stream ended early: " + WrittenCount(written, arguments.count));
  }
  std::fprintf(HumanLines(arguments), "series: %d pictures from %s every %s\n", arguments.count,
               cli::FormatTime(times->start).c_str(), cli::FormatTime(times->every).c_str());
  return 0;
}

}  // namespace znsshot::host
