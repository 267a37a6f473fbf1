// sprites_command.cpp: `znsshot sprites`: a series every S seconds packed into sprite sheets, and
// the WebVTT index a web player shows them by.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/cli/json_line.h"
#include "host/cli/series_names.h"
#include "host/cli/sprite_layout.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"
#include "host/cli/webvtt_index.h"
#include "host/image/file_replace.h"
#include "host/image/picture_canvas.h"
#include "host/image/picture_output.h"
#include "host/znsshot/commands.h"
#include "host/znsshot/interrupts.h"
#include "host/znsshot/picture_target.h"
#include "host/znsshot/picture_writer.h"
#include "host/znsshot/series_run.h"
#include "host/znsshot/session.h"
#include "host/znsshot/stream_window.h"
#include "host/znsshot/terminal.h"
#include "platform/utf8_path.h"

namespace znsshot::host {
namespace {

// Full sheets waiting for the disk. A sheet takes many frames to fill and a moment to write, so one
// is enough: a run holds at most the sheet being filled, its copy on the way to the queue, the one
// queued and the one being written, however long the stream.
constexpr size_t kQueuedSheets = 1;

// A tile every `every` from 0 to the stream's end, laid out on sheets.
struct SpritePlan {
  int64_t every = 0;
  int64_t end = 0;  // the stream's length: the last cue's end
  cli::SpriteLayout layout;
  SeriesTimes Times() const { return {0, every, layout.tiles}; }
};

std::optional<SpritePlan> PlanSprites(const cli::Arguments& arguments, const SourceFacts& facts,
                                      std::string* error) {
  if (facts.duration <= 0) {
    *error = "the stream does not say how long it is, so the sprites' index cannot end with it";
    return std::nullopt;
  }
  SpritePlan plan;
  plan.every = arguments.every;
  plan.end = facts.duration;
  const int64_t tiles = (facts.duration + arguments.every - 1) / arguments.every;
  if (tiles > cli::kMaxSeriesCount) {
    *error = "a tile every " + cli::FormatTime(arguments.every) + " of " + cli::FormatTime(facts.duration) +
             " makes " + std::to_string(tiles) + " tiles, more than " + std::to_string(cli::kMaxSeriesCount) +
             ": give a longer --every";
    return std::nullopt;
  }
  plan.layout = {static_cast<int32_t>(tiles), cli::ResolvePictureSize(arguments.size, facts.DisplaySize()),
                 arguments.grid.width, arguments.grid.height};
  // The first sheet is the largest; its sides fit (each factor is at most 16384).
  const cli::PictureSize first = plan.layout.SheetSize(0);
  const int32_t width = first.width, height = first.height;
  if (width > cli::kMaxSheetSide || height > cli::kMaxSheetSide) {
    *error = "a sheet of " + std::to_string(plan.layout.columns) + "x" + std::to_string(plan.layout.rows) +
             " tiles of " + std::to_string(plan.layout.tile.width) + "x" +
             std::to_string(plan.layout.tile.height) + " would be " + std::to_string(width) + "x" +
             std::to_string(height) + ", more than " + std::to_string(cli::kMaxSheetSide) +
             " a side: give a smaller --tile or --grid";
    return std::nullopt;
  }
  return plan;
}

// One tile as it went onto its sheet.
struct TileRecord {
  int64_t time;  // asked for: its cue's start
  graph::FrameHold::FrameInterval frame;
};

// The sheet being filled, on the streaming thread. Each tile is pasted as it comes; a full sheet is
// handed to the writer, which copies it, and the next sheet starts blank. A sheet left partly
// filled by an interrupt or a failure is never written.
class SpriteSheets {
 public:
  SpriteSheets(const SpritePlan& plan, std::vector<std::string> names, PictureWriter* writer)
      : m_plan(plan), m_names(std::move(names)), m_writer(writer) {}

  bool Take(const SeriesPicture& taken, std::string* error) {
    const int32_t tile = taken.index - 1;
    const cli::SpriteLayout::Place place = m_plan.layout.PlaceOf(tile);
    if (!m_sheet) {
      const cli::PictureSize size = m_plan.layout.SheetSize(place.sheet);
      m_sheet = std::make_unique<image::PictureCanvas>(size.width, size.height);
    }
    if (!m_sheet->Paste(taken.picture, place.x, place.y)) {
      *error = "tile " + std::to_string(taken.index) + " is not a 24-bit picture";
      return false;
    }
    m_tiles.push_back({taken.catchTime, taken.frame});
    {
      std::lock_guard lock(m_lock);
      m_taken = taken.index;
    }
    if (static_cast<int32_t>(m_tiles.size()) < m_plan.layout.TilesOn(place.sheet)) return true;

    const std::string& file = m_names[place.sheet];
    const int64_t firstTime = m_tiles.front().time;
    {
      std::lock_guard lock(m_lock);
      m_queued[file] = std::move(m_tiles);
    }
    m_tiles.clear();
    const bool queued = m_writer->Queue(m_sheet->Picture(), file, firstTime);
    m_sheet.reset();
    if (!queued) *error = m_writer->Error();
    return queued;
  }

  // Tiles pasted so far; from any thread.
  int32_t Taken() {
    std::lock_guard lock(m_lock);
    return m_taken;
  }
  // The tiles of a sheet handed to the writer, once it is written; from the writer's thread.
  std::vector<TileRecord> TilesOf(const std::string& file) {
    std::lock_guard lock(m_lock);
    std::vector<TileRecord> tiles = std::move(m_queued[file]);
    m_queued.erase(file);
    return tiles;
  }

 private:
  const SpritePlan& m_plan;
  const std::vector<std::string> m_names;
  PictureWriter* const m_writer;
  std::unique_ptr<image::PictureCanvas> m_sheet;
  std::vector<TileRecord> m_tiles;  // of the sheet being filled
  std::mutex m_lock;                // a leaf
  int32_t m_taken = 0;
  std::map<std::string, std::vector<TileRecord>> m_queued;
};

// The progress line on a terminal: "sprites: 37 of 120 tiles". The lines of what was written clear
// it first, and the next slice draws it again below them.
class SpritesProgress {
 public:
  explicit SpritesProgress(int32_t tiles) : m_tiles(tiles), m_shown(StandardErrorIsTerminal()) {}

  // A line being written above it (to a terminal the user may have paused) makes this slice skip.
  void Show(int32_t taken) {
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (lock.owns_lock()) Draw(taken);
  }
  // Writes lines that may go to the same terminal, with the progress line cleared first.
  void Above(std::FILE* stream, const std::string& lines) {
    std::lock_guard lock(m_lock);
    if (m_drawn >= 0) {
      std::fprintf(stderr, "\r%s\r", std::string(m_width, ' ').c_str());
      std::fflush(stderr);
      m_drawn = -1;
    }
    std::fputs(lines.c_str(), stream);
    std::fflush(stream);
  }
  // The last state stays on its line.
  void End(int32_t taken) {
    std::lock_guard lock(m_lock);
    Draw(taken);
    if (m_drawn >= 0) std::fprintf(stderr, "\n");
    m_drawn = -1;
  }

 private:
  void Draw(int32_t taken) {
    if (!m_shown || taken == m_drawn) return;
    const std::string text =
        "sprites: " + std::to_string(taken) + " of " + std::to_string(m_tiles) + " tiles";
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    m_drawn = taken;
    m_width = text.size();
  }

  const int32_t m_tiles;
  const bool m_shown;
  std::mutex m_lock;
  int32_t m_drawn = -1;  // the count on the terminal; -1: none
  size_t m_width = 0;
};

// The JSON line of a written sheet: its file and size, and each tile's place, its cue's times and
// the frame the filter made it from.
std::string SheetJsonLine(const std::string& file, const SpritePlan& plan, int32_t sheet,
                          const std::vector<TileRecord>& tiles) {
  const cli::PictureSize size = plan.layout.SheetSize(sheet);
  std::vector<cli::JsonLine> objects;
  const int32_t first = sheet * plan.layout.TilesPerSheet();
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int32_t tile = first + static_cast<int32_t>(i);
    const cli::SpriteLayout::Place place = plan.layout.PlaceOf(tile);
    cli::JsonLine object;
    object.Seconds("time", tiles[i].time).Seconds("end", std::min(plan.end, (tile + 1) * plan.every));
    if (tiles[i].frame.start == tiles[i].frame.stop) {
      object.Null("frame_start").Null("frame_end");
    } else {
      object.Seconds("frame_start", tiles[i].frame.start).Seconds("frame_end", tiles[i].frame.stop);
    }
    object.Number("x", place.x).Number("y", place.y);
    objects.push_back(object);
  }
  cli::JsonLine line;
  line.Text("path", file).Number("width", size.width).Number("height", size.height);
  line.Number("tile_width", plan.layout.tile.width).Number("tile_height", plan.layout.tile.height);
  line.Objects("tiles", objects);
  return line.Line() + "\n";
}

std::string WrittenCount(size_t sheets, const SpritePlan& plan) {
  return "wrote " + std::to_string(sheets) + " of " + std::to_string(plan.layout.Sheets()) + " sprite sheets";
}

}  // namespace

int RunSprites(const cli::Arguments& arguments) {
  const cli::SourceArguments& source = arguments.sources.front();
  const std::string index = cli::SeriesFileName(arguments.output, 1, 1, 0, cli::InputName(source.name));
  const image::PictureFormat* format = image::PictureFormatNamed(arguments.format);
  if (format == nullptr) {
    return Fail(
        "bad format '" + arguments.format + "' for --format (" + image::PictureFormatList(false) + ")",
        kExitUsage);
  }
  if (std::optional<std::string> bad = image::CheckQuality(*format, arguments.quality))
    return Fail(*bad, kExitUsage);
  // A missing folder is found now rather than when the first sheet is full.
  const std::filesystem::path folder = Utf8Path(index).parent_path();
  std::error_code ignored;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
    return Fail("cannot write " + index + ": the folder " + Utf8Name(folder) + " does not exist");
  }
  std::string error;
  Session session;
  if (!session.Open(source, &error)) return Fail(error);
  const std::optional<SpritePlan> plan = PlanSprites(arguments, session.Facts(), &error);
  if (!plan) return Fail(error, kExitUsage);
  std::vector<std::string> names;
  for (int32_t sheet = 0; sheet < plan->layout.Sheets(); ++sheet) {
    names.push_back(cli::SpriteSheetFileName(index, sheet, format->extensions.front()));
  }
  if (!session.Connect(&error)) return Fail(error);

  InterruptCatch interrupts;
  std::FILE* const human = HumanLines(arguments);
  SpritesProgress progress(plan->layout.tiles);
  std::unique_ptr<SpriteSheets> sheets;  // made once the writer is, which it feeds
  PictureWriter writer(
      kQueuedSheets,
      [&](const BITMAP& picture, const std::string& file, std::string* error) {
        return image::WritePictureFile(picture, file, {arguments.quality, image::ExistingFile::Replace},
                                       error) != image::FileOutcome::Failed;
      },
      [&](const PictureWriter::Written& written, size_t done) {
        const int32_t sheet = static_cast<int32_t>(done) - 1;  // sheets are written in their order
        const std::vector<TileRecord> tiles = sheets->TilesOf(written.file);
        const cli::PictureSize size = plan->layout.SheetSize(sheet);
        progress.Above(human, "wrote " + written.file + ": " + std::to_string(size.width) + "x" +
                                  std::to_string(size.height) + ", " + std::to_string(tiles.size()) +
                                  " tiles from " + cli::FormatTime(written.catchTime) + "\n");
        if (arguments.json) progress.Above(stdout, SheetJsonLine(written.file, *plan, sheet, tiles));
      });
  sheets = std::make_unique<SpriteSheets>(*plan, names, &writer);
  const auto written = [&] { return WrittenCount(writer.Done().size(), *plan); };
  SeriesSteps steps;
  steps.take = [&](const SeriesPicture& taken, std::string* error) { return sheets->Take(taken, error); };
  steps.written = written;
  steps.eachSlice = [&] { progress.Show(sheets->Taken()); };
  const SeriesOutcome outcome = PlaySeries(session, plan->Times(), plan->layout.tile, writer, steps);
  progress.End(sheets->Taken());

  switch (outcome.end) {
    case SeriesOutcome::End::Refused:
      return Fail(outcome.error);
    case SeriesOutcome::End::Interrupted:
      return Fail("interrupted: " + written() + ", and no index", InterruptExitCode());
    case SeriesOutcome::End::Failed:
      return Fail(outcome.error + "; " + written() + ", and no index");
    case SeriesOutcome::End::Done:
      break;
  }
  if (writer.Done().size() < names.size())
    return Fail("the stream ended early: " + written() + ", and no index");
  // Written last, whole, so that a player never finds an index whose sheets are not all there.
  if (Interrupted()) return Fail("interrupted: " + written() + ", and no index", InterruptExitCode());
  std::vector<std::string> relative;  // the sheets lie beside the index
  for (const std::string& name : names) relative.push_back(Utf8Name(Utf8Path(name).filename()));
  const std::string text = cli::SpriteIndexText(plan->layout, plan->every, plan->end, relative);
  const std::vector<BYTE> bytes(text.begin(), text.end());
  if (image::WriteFileThroughTemporary(index, bytes, image::ExistingFile::Replace, &error) ==
      image::FileOutcome::Failed) {
    return Fail("cannot write " + index + ": " + error + "; " + written());
  }
  std::fprintf(human, "wrote %s: %d cue%s every %s on %zu sprite sheet%s of %dx%d tiles of %dx%d\n",
               index.c_str(), plan->layout.tiles, plan->layout.tiles == 1 ? "" : "s",
               cli::FormatTime(plan->every).c_str(), names.size(), names.size() == 1 ? "" : "s",
               plan->layout.columns, plan->layout.rows, plan->layout.tile.width, plan->layout.tile.height);
  // An interrupt while the index was written came too late to stop it: the file is whole.
  return InterruptExitCode();
}

}  // namespace znsshot::host
