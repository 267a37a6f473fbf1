// sheet_command.cpp: `znsshot sheet`: a whole video at a glance, one series spread over the stream
// laid out as a grid on one picture.
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/json_line.h"
#include "host/cli/series_names.h"
#include "host/cli/time_text.h"
#include "host/image/contact_sheet.h"
#include "host/image/file_replace.h"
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

// H:MM:SS, the seconds rounded down: what a player's clock shows at the time.
std::string ClockText(int64_t units) {
  const int64_t seconds = units / cli::kUnitsPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string SizeText(int32_t width, int32_t height) {
  return std::to_string(width) + "\u00D7" + std::to_string(height);
}

// "H.264 / AVC / ... (h264)" is "h264" on a sheet; a source without a codec says what it is.
std::string CodecText(const SourceFacts& facts) {
  const std::string& codec = facts.video.codec;
  const size_t open = codec.rfind(" (");
  if (open != std::string::npos && codec.back() == ')')
    return codec.substr(open + 2, codec.size() - open - 3);
  return codec.empty() ? facts.description : codec;
}

// "clip.mkv   0:01:00   1920×1080 shown 1440×1080   h264"
std::string HeaderText(const std::string& input, const SourceFacts& facts) {
  const size_t slash = input.find_last_of("/\\");
  std::string text = slash == std::string::npos ? input : input.substr(slash + 1);
  text += "   " + ClockText(facts.duration) + "   ";
  const bool stored = facts.video.storedWidth > 0 && facts.video.storedHeight > 0;
  const cli::PictureSize display = facts.DisplaySize();
  const cli::PictureSize frames = stored ? cli::PictureSize{facts.video.storedWidth, facts.video.storedHeight}
                                         : cli::PictureSize{facts.width, facts.height};
  text += SizeText(frames.width, frames.height);
  if (!(display == frames)) text += " shown " + SizeText(display.width, display.height);
  const std::string codec = CodecText(facts);
  return codec.empty() ? text : text + "   " + codec;
}

struct Tile {
  REFERENCE_TIME catchTime = 0;
  graph::FrameHold::FrameInterval frame;  // start == stop: not known
};

// The sheet as the streaming thread fills it, one tile per picture; the command's thread reads it
// once the series has ended.
class SheetTiles {
 public:
  explicit SheetTiles(const image::SheetLayout& layout) : m_sheet(layout) {}

  void DrawHeader(const std::string& text) { m_sheet.DrawHeader(text); }
  bool Place(const SeriesPicture& taken, std::string* error) {
    std::lock_guard lock(m_lock);
    if (!m_sheet.PlaceTile(taken.index - 1, taken.picture, ClockText(taken.catchTime))) {
      *error = "picture " + std::to_string(taken.index) + " is no 24-bit picture for the sheet";
      return false;
    }
    m_tiles.push_back({taken.catchTime, taken.frame});
    return true;
  }
  size_t Placed() {
    std::lock_guard lock(m_lock);
    return m_tiles.size();
  }
  std::vector<Tile> Tiles() {
    std::lock_guard lock(m_lock);
    return m_tiles;
  }
  const image::ContactSheet& Sheet() const { return m_sheet; }

 private:
  std::mutex m_lock;
  image::ContactSheet m_sheet;
  std::vector<Tile> m_tiles;
};

std::string SheetJsonLine(const std::string& file, const image::SheetLayout& layout,
                          const std::vector<Tile>& tiles) {
  std::vector<cli::JsonLine> placed;
  for (size_t i = 0; i < tiles.size(); ++i) {
    cli::JsonLine tile;
    tile.Seconds("time", tiles[i].catchTime);
    if (tiles[i].frame.start == tiles[i].frame.stop) {
      tile.Null("frame_start").Null("frame_end");
    } else {
      tile.Seconds("frame_start", tiles[i].frame.start).Seconds("frame_end", tiles[i].frame.stop);
    }
    const auto index = static_cast<int32_t>(i);
    tile.Number("x", layout.TileX(index)).Number("y", layout.TileY(index));
    tile.Number("width", layout.tileWidth).Number("height", layout.tileHeight);
    placed.push_back(tile);
  }
  cli::JsonLine line;
  line.Text("path", file).Number("width", layout.width).Number("height", layout.height);
  line.Number("columns", layout.columns).Number("rows", layout.rows).Text("mode", "sheet");
  return line.Objects("tiles", placed).Line() + "\n";
}

std::string MadeCount(size_t made, int32_t count) {
  return "made " + std::to_string(made) + " of " + std::to_string(count) + " pictures, wrote no sheet";
}

}  // namespace

int RunSheet(const cli::Arguments& arguments) {
  const cli::SourceArguments& source = arguments.sources.front();
  const std::string file = cli::SeriesFileName(arguments.output, 1, 1, 0, cli::InputName(source.name));
  if (std::optional<std::string> bad = CheckPictureTarget(arguments, file)) return Fail(*bad, kExitUsage);
  const int32_t count = arguments.grid.width * arguments.grid.height;
  std::string error;
  Session session;
  if (!session.Open(source, &error)) return Fail(error);
  // A sheet is a whole pass through the stream: not one to make only to keep the old file.
  if (arguments.noClobber && !arguments.ToStandardOutput() && image::NameIsTaken(file)) {
    std::fprintf(HumanLines(arguments), "skipped %s: it exists already\n", file.c_str());
    return 0;
  }
  const SourceFacts& facts = session.Facts();
  const std::optional<SeriesTimes> times = SpreadTimes(facts, count, "a sheet", &error);
  if (!times) return Fail(error, kExitUsage);
  if (std::optional<std::string> late = CheckTimeInStream(facts, times->CatchTime(count - 1))) {
    return Fail("the sheet's last picture: " + *late, kExitUsage);
  }
  const cli::PictureSize display = facts.DisplaySize();
  const std::optional<image::SheetLayout> layout =
      image::PlanSheet(arguments.sheetWidth, arguments.grid.width, arguments.grid.height, display.width,
                       display.height, &error);
  if (!layout) return Fail(error, kExitUsage);
  // Only the sheet's frames and their neighbours need decoding whole.
  std::vector<int64_t> catchTimes;
  for (int32_t i = 0; i < count; ++i) catchTimes.push_back(times->CatchTime(i));
  session.DecodeOnlyFor(std::move(catchTimes));
  if (!session.Connect(&error)) return Fail(error);

  SheetTiles tiles(*layout);
  tiles.DrawHeader(HeaderText(source.name, facts));
  InterruptCatch interrupts;
  // The tiles are pasted on the streaming thread as they come: nothing is queued for this writer.
  PictureWriter idle(1, nullptr, nullptr);
  const bool progress = StandardErrorIsTerminal();
  size_t shown = 0;
  SeriesSteps steps;
  steps.take = [&](const SeriesPicture& taken, std::string* error) { return tiles.Place(taken, error); };
  steps.written = [&] { return MadeCount(tiles.Placed(), count); };
  steps.eachSlice = [&] {
    const size_t placed = tiles.Placed();
    if (!progress || placed == shown) return;
    std::fprintf(stderr, "\rsheet: %zu of %d pictures", placed, count);
    std::fflush(stderr);
    shown = placed;
  };
  const SeriesOutcome outcome =
      PlaySeries(session, *times, {layout->tileWidth, layout->tileHeight}, idle, steps);
  if (shown > 0) std::fprintf(stderr, "\n");

  switch (outcome.end) {
    case SeriesOutcome::End::Refused:
      return Fail(outcome.error);
    case SeriesOutcome::End::Interrupted:
      return Fail("interrupted: " + MadeCount(tiles.Placed(), count), InterruptExitCode());
    case SeriesOutcome::End::Failed:
      return Fail(outcome.error + "; " + MadeCount(tiles.Placed(), count));
    case SeriesOutcome::End::Done:
      break;
  }
  if (tiles.Placed() < static_cast<size_t>(count)) {
    return Fail("the stream ended early: " + MadeCount(tiles.Placed(), count));
  }
  // An interrupt after the last picture still means: no sheet.
  if (Interrupted()) return Fail("interrupted: " + MadeCount(count, count), InterruptExitCode());
  const image::FileOutcome written = WritePicture(arguments, tiles.Sheet().Picture(), file, &error);
  if (written == image::FileOutcome::Failed) return Fail(error);
  if (written == image::FileOutcome::Kept) {
    std::fprintf(HumanLines(arguments), "skipped %s: it exists already\n", file.c_str());
    return 0;
  }
  if (arguments.json) std::fputs(SheetJsonLine(file, *layout, tiles.Tiles()).c_str(), stdout);
  // The standard output that carries the sheet takes no line.
  if (!arguments.ToStandardOutput()) {
    std::fprintf(HumanLines(arguments), "wrote %s: %dx%d, %dx%d pictures from %s every %s\n", file.c_str(),
                 static_cast<int>(layout->width), static_cast<int>(layout->height), layout->columns,
                 layout->rows, cli::FormatTime(times->start).c_str(), cli::FormatTime(times->every).c_str());
  }
  // An interrupt while the sheet was written came too late to stop it: the file is whole.
  return InterruptExitCode();
}

}  // namespace znsshot::host
