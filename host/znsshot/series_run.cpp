// series_run.cpp: the filter's series callbacks, and the stream played and watched to its end.
#include "host/znsshot/series_run.h"

#include <limits>
#include <mutex>

#include "host/cli/time_text.h"
#include "host/znsshot/result_text.h"
#include "host/znsshot/stream_watch.h"
#include "host/znsshot/stream_window.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {

std::optional<int64_t> SeriesTimes::LastCatchTime() const {
  if (length > 0) return CatchTime(count - 1);
  const int64_t steps = count - 1;
  if (steps > 0 && every > (std::numeric_limits<int64_t>::max() - start) / steps) return std::nullopt;
  return start + steps * every;
}

std::optional<SeriesTimes> SpreadTimes(const SourceFacts& facts, int32_t count, const std::string& what,
                                       std::string* error) {
  if (facts.duration <= 0) {
    *error = "the stream does not say how long it is, so " + what + " has nothing to spread over";
    return std::nullopt;
  }
  SeriesTimes times{0, facts.duration / count, count, facts.duration};  // every: for summary lines
  if (times.every == 0) {
    *error = "the stream is too short for " + std::to_string(count) + " pictures";
    return std::nullopt;
  }
  times.start = times.CatchTime(0);
  return times;
}

namespace {

// The callbacks of one series. They arrive on the streaming thread, which hands each picture to the
// command's step: files and the terminal are the writer's thread's.
class SeriesPictures {
 public:
  SeriesPictures(const SeriesTimes& times, const SeriesSteps& steps, IZNSShot3* control,
                 graph::FrameHold* frames)
      : m_times(times), m_steps(steps), m_control(control), m_frames(frames) {}

  void Take(BITMAP* picture, REFERENCE_TIME catchTime) {
    int32_t index = 0;
    {
      std::lock_guard lock(m_lock);
      if (m_ended || m_stopped) return;
      index = ++m_calls;
      if (index > m_times.count) {  // the end notice
        m_ended = true;
        return;
      }
    }
    if (picture == nullptr) {
      Stop("picture " + std::to_string(index) + " at " + cli::FormatTime(catchTime) +
           " could not be made: the filter had no frame for it");
      return;
    }
    // This sample's frame: the source makes the next only after the filter has passed this one on.
    const graph::FrameHold::FrameInterval frame =
        m_frames->LastFrame().value_or(graph::FrameHold::FrameInterval{});
    std::string error;
    if (!m_steps.take(SeriesPicture{*picture, index, catchTime, frame}, &error)) Stop(std::move(error));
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
    if (m_calls >= m_times.count) return "the end of the stream after the last picture";
    return "picture " + std::to_string(m_calls + 1) + " of " + std::to_string(m_times.count) + " at " +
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

  const SeriesTimes m_times;
  const SeriesSteps& m_steps;
  IZNSShot3* const m_control;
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

SeriesOutcome Refused(std::string error) {
  return {SeriesOutcome::End::Refused, std::move(error)};
}

}  // namespace

SeriesOutcome PlaySeries(Session& session, const SeriesTimes& times, const cli::PictureSize& size,
                         PictureWriter& writer, const SeriesSteps& steps) {
  ComPtr<IZNSShot3> control = session.Interface<IZNSShot3>(IID_IZNSShot3);
  if (!control) return Refused("the filter has no IZNSShot3: " + DescribeResult(E_NOINTERFACE));
  // Pictures are made from the frame each catch copies; without the option they are not.
  control->SetSnapShotKeepBuffer(TRUE);
  const int64_t last = times.LastCatchTime().value_or(times.start);
  HRESULT hr = session.Graph().SetPositions(times.start, StopAfter(session.Facts(), last));
  if (FAILED(hr))
    return Refused("cannot seek to " + cli::FormatTime(times.start) + ": " + DescribeResult(hr));

  SeriesPictures series(times, steps, control.Get(), &session.Frames());
  SeriesRegistration registration(&series);
  hr = times.length > 0
           ? control->SnapShotContinueWithSetTime(OnSeriesPicture, OnSeriesNextTime, times.start, times.count,
                                                  kSeriesContext, size.width, size.height)
           : control->SnapShotContinue(OnSeriesPicture, times.start, times.count, times.every, kSeriesContext,
                                       size.width, size.height);
  if (FAILED(hr)) return Refused("the filter refused the series: " + DescribeResult(hr));
  hr = session.Graph().Run();
  const StreamWatch watch([&] { return session.Frames().FramesMade() + writer.Progress(); },
                          [&] { return writer.Announcing(); });
  StreamWatch::End end = StreamWatch::End::Done;
  if (SUCCEEDED(hr)) {
    // A series that failed needs nothing more of the stream.
    end = watch.Wait([&](DWORD sliceMs) {
      const HRESULT waited = session.Graph().WaitForEnd(sliceMs);
      if (waited != VFW_E_TIMEOUT) hr = waited;
      if (steps.eachSlice) steps.eachSlice();
      return waited != VFW_E_TIMEOUT || series.Stopped() || !writer.Error().empty();
    });
  }
  if (end == StreamWatch::End::Stuck) {
    // Nothing is joined: what holds the stream may never let go.
    const std::string busy = writer.Busy();
    QuitStuck(StuckReport(watch.StallLimit(), busy.empty() ? series.Due() : busy,
                          session.Frames().LastFrameStart()) +
              "; " + steps.written());
  }
  if (end == StreamWatch::End::Done) {
    writer.Finish();  // the last pictures may still be on their way
  } else {
    // The file being written completes; the pictures behind it are dropped, and a stream held
    // waiting for room in the queue goes on until the graph stops.
    writer.Cancel();
  }
  control->AbortSnapShotContinue();
  // A callback under way when the series was aborted still uses the series' state, which ends with
  // this call: the graph's stop waits for the streaming thread.
  session.Graph().Stop();

  if (end == StreamWatch::End::Interrupted) return {SeriesOutcome::End::Interrupted, ""};
  if (FAILED(hr)) {
    const std::string reason = session.SourceError().empty() ? DescribeResult(hr) : session.SourceError();
    return {SeriesOutcome::End::Failed, "the stream failed: " + reason};
  }
  for (const std::string& failure : {series.Error(), writer.Error()}) {
    if (!failure.empty()) return {SeriesOutcome::End::Failed, failure};
  }
  return {};
}

}  // namespace znsshot::host
