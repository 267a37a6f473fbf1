// series_command.cpp: `znsshot series`: a continuous series, one picture file per catch time.
#include <cstdio>
#include <limits>
#include <mutex>
#include <vector>

#include "host/cli/series_names.h"
#include "host/cli/time_text.h"
#include "host/image/picture_file.h"
#include "host/znsshot/commands.h"
#include "host/znsshot/result_text.h"
#include "host/znsshot/session.h"
#include "host/znsshot/stream_window.h"
#include "host/znsshot/terminal.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {
namespace {

constexpr DWORD kStreamWaitMs = 600000;

struct WrittenPicture {
  std::string file;
  REFERENCE_TIME catchTime;
};

// The callbacks of one series. They arrive on the streaming thread; the host reads the outcome
// only after the stream has ended.
class SeriesWriter {
 public:
  SeriesWriter(const cli::Arguments& arguments, IZNSShot3* control)
      : m_arguments(arguments), m_control(control), m_progress(StandardErrorIsTerminal()) {}

  void Take(BITMAP* picture, REFERENCE_TIME catchTime) {
    std::lock_guard lock(m_lock);
    if (m_ended || !m_error.empty()) return;
    const int32_t index = ++m_calls;
    if (index > m_arguments.count) {  // the end notice
      m_ended = true;
      return;
    }
    if (picture == nullptr) {
      Stop("picture " + std::to_string(index) + " at " + cli::FormatTime(catchTime) +
           " could not be made: the filter had no frame for it");
      return;
    }
    const std::string file = cli::SeriesFileName(m_arguments.output, index, m_arguments.count, catchTime);
    std::string error;
    if (!image::WritePictureFile(*picture, file, &error)) {
      Stop(error);
      return;
    }
    m_written.push_back({file, catchTime});
    if (m_progress) {
      std::fprintf(stderr, "\rseries: %d of %d written, last %s", index, m_arguments.count, file.c_str());
      std::fflush(stderr);
    }
  }

  // After the stream: the pictures written, and the failure that stopped the series (empty if none).
  std::vector<WrittenPicture> Written() {
    std::lock_guard lock(m_lock);
    return m_written;
  }
  std::string Error() {
    std::lock_guard lock(m_lock);
    return m_error;
  }
  void EndProgress() {
    if (m_progress && !m_written.empty()) std::fprintf(stderr, "\n");
  }

 private:
  // From inside the callback: the filter allows it, and nothing more is called for this series.
  void Stop(std::string error) {
    m_error = std::move(error);
    m_control->AbortSnapShotContinue();
  }

  const cli::Arguments& m_arguments;
  IZNSShot3* const m_control;
  const bool m_progress;
  std::mutex m_lock;
  int32_t m_calls = 0;
  bool m_ended = false;
  std::string m_error;
  std::vector<WrittenPicture> m_written;
};

// One series runs per process; the context value is no pointer, which would not fit a DWORD.
SeriesWriter* g_writer = nullptr;
constexpr DWORD kSeriesContext = 0x5E21E5;

void OnSeriesPicture(BITMAP* picture, REFERENCE_TIME catchTime, DWORD context) {
  if (context == kSeriesContext && g_writer != nullptr) g_writer->Take(picture, catchTime);
}

struct WriterRegistration {
  explicit WriterRegistration(SeriesWriter* writer) { g_writer = writer; }
  ~WriterRegistration() { g_writer = nullptr; }
};

// The last catch time, or nullopt when it does not fit the time type.
std::optional<int64_t> LastCatchTime(const cli::Arguments& arguments) {
  const int64_t steps = arguments.count - 1;
  if (steps > 0 && arguments.every > (std::numeric_limits<int64_t>::max() - arguments.start) / steps) {
    return std::nullopt;
  }
  return arguments.start + steps * arguments.every;
}

std::string WrittenCount(size_t written, int32_t count) {
  return "wrote " + std::to_string(written) + " of " + std::to_string(count) + " pictures";
}

}  // namespace

int RunSeries(const cli::Arguments& arguments) {
  const std::string firstFile = cli::SeriesFileName(arguments.output, 1, arguments.count, arguments.start);
  if (std::optional<std::string> bad = image::CheckPictureFileName(firstFile)) return Fail(*bad, kExitUsage);
  std::string error;
  Session session;
  if (!session.Open(arguments.source, &error)) return Fail(error);
  const std::optional<int64_t> last = LastCatchTime(arguments);
  const std::optional<std::string> late =
      last ? CheckTimeInStream(session.facts(), *last) : std::optional<std::string>("the series is too long");
  if (late) return Fail("the series' last picture: " + *late, kExitUsage);
  const cli::PictureSize size =
      arguments.size.value_or(cli::PictureSize{session.facts().width, session.facts().height});
  if (!session.Connect(&error)) return Fail(error);

  ComPtr<IZNSShot3> control = session.Interface<IZNSShot3>(IID_IZNSShot3);
  if (!control) return Fail("the filter has no IZNSShot3: " + DescribeResult(E_NOINTERFACE));
  // Pictures are made from the frame each catch copies; without the option they are not.
  control->SetSnapShotKeepBuffer(TRUE);
  HRESULT hr = session.playback().SetPositions(arguments.start, StopAfter(session.facts(), *last));
  if (FAILED(hr))
    return Fail("cannot seek to " + cli::FormatTime(arguments.start) + ": " + DescribeResult(hr));

  SeriesWriter writer(arguments, control.Get());
  WriterRegistration registration(&writer);
  hr = control->SnapShotContinue(OnSeriesPicture, arguments.start, arguments.count, arguments.every,
                                 kSeriesContext, size.width, size.height);
  if (FAILED(hr)) return Fail("the filter refused the series: " + DescribeResult(hr));
  hr = session.playback().Run();
  if (SUCCEEDED(hr)) hr = session.playback().WaitForEnd(kStreamWaitMs);
  control->AbortSnapShotContinue();
  writer.EndProgress();

  const std::vector<WrittenPicture> written = writer.Written();
  // Every picture on disk is named, also when the series stops short.
  for (const WrittenPicture& picture : written) {
    std::printf("wrote %s: %dx%d, caught at %s\n", picture.file.c_str(), size.width, size.height,
                cli::FormatTime(picture.catchTime).c_str());
  }
  if (FAILED(hr)) {
    const std::string reason = session.SourceError().empty() ? DescribeResult(hr) : session.SourceError();
    return Fail("the stream failed: " + reason + "; " + WrittenCount(written.size(), arguments.count));
  }
  if (std::string failure = writer.Error(); !failure.empty()) {
    return Fail(failure + "; " + WrittenCount(written.size(), arguments.count));
  }
  if (written.size() < static_cast<size_t>(arguments.count)) {
    return Fail("the stream ended early: " + WrittenCount(written.size(), arguments.count));
  }
  std::printf("series: %d pictures from %s every %s\n", arguments.count,
              cli::FormatTime(arguments.start).c_str(), cli::FormatTime(arguments.every).c_str());
  return 0;
}

}  // namespace znsshot::host
