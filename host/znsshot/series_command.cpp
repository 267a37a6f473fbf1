// series_command.cpp: `znsshot series`: a continuous series, one picture file per catch time.
#include <cstdio>
#include <set>
#include <vector>

#include "host/cli/series_names.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"
#include "host/znsshot/commands.h"
#include "host/znsshot/interrupts.h"
#include "host/znsshot/picture_target.h"
#include "host/znsshot/picture_writer.h"
#include "host/znsshot/series_run.h"
#include "host/znsshot/session.h"
#include "host/znsshot/stream_window.h"
#include "host/znsshot/terminal.h"

namespace znsshot::host {
namespace {

// Pictures made but not yet written; a few let the stream run ahead of a slow disk.
constexpr size_t kQueuedPictures = 4;

// The series' times in the stream: from --start (or --frame) every --every, or with --spread the
// middles of count equal stretches of the whole stream, (i + 0.5) x length / count. Nullopt with a
// one-line reason when the stream has no such times.
std::optional<SeriesTimes> PlanSeries(const cli::Arguments& arguments, const SourceFacts& facts,
                                      std::string* error) {
  if (arguments.spread) return SpreadTimes(facts, arguments.count, "--spread", error);
  SeriesTimes times{0, arguments.every, arguments.count};
  std::optional<int64_t> start = ResolveTime(arguments.start, arguments.sources.front(), facts, error);
  if (!start) return std::nullopt;
  times.start = *start;
  return times;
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
  const std::string inputName = cli::InputName(source.name);
  const std::string firstFile = cli::SeriesFileName(arguments.output, 1, arguments.count, 0, inputName);
  if (std::optional<std::string> bad = CheckPictureTarget(arguments, firstFile))
    return Fail(*bad, kExitUsage);
  std::string error;
  Session session;
  if (!session.Open(source, &error)) return Fail(error);
  const std::optional<SeriesTimes> times = PlanSeries(arguments, session.Facts(), &error);
  if (!times) return Fail(error, kExitUsage);
  const std::optional<int64_t> last = times->LastCatchTime();
  const std::optional<std::string> late =
      last ? CheckTimeInStream(session.Facts(), *last) : std::optional<std::string>("the series is too long");
  if (late) return Fail("the series' last picture: " + *late, kExitUsage);
  const cli::PictureSize size = cli::ResolvePictureSize(arguments.size, session.Facts().DisplaySize());
  if (!session.Connect(&error)) return Fail(error);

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
  const auto written = [&] { return WrittenCount(writer.Done().size(), arguments.count); };
  SeriesSteps steps;
  steps.take = [&](const SeriesPicture& taken, std::string* error) {
    const std::string file =
        cli::SeriesFileName(arguments.output, taken.index, arguments.count, taken.catchTime, inputName);
    if (writer.Queue(taken.picture, file, taken.catchTime, taken.frame.start, taken.frame.stop)) return true;
    *error = writer.Error();
    return false;
  };
  steps.written = written;
  const SeriesOutcome outcome = PlaySeries(session, *times, size, writer, steps);
  announcer.EndProgress();

  switch (outcome.end) {
    case SeriesOutcome::End::Refused:
      return Fail(outcome.error);
    case SeriesOutcome::End::Interrupted:
      return Fail("interrupted: " + written(), InterruptExitCode());
    case SeriesOutcome::End::Failed:
      return Fail(outcome.error + "; " + written());
    case SeriesOutcome::End::Done:
      break;
  }
  if (writer.Done().size() < static_cast<size_t>(arguments.count)) {
    return Fail("the stream ended early: " + written());
  }
  std::fprintf(HumanLines(arguments), "series: %d pictures from %s every %s\n", arguments.count,
               cli::FormatTime(times->start).c_str(), cli::FormatTime(times->every).c_str());
  return 0;
}

}  // namespace znsshot::host
