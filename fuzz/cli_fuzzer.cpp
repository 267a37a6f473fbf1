// cli_fuzzer.cpp: any words on the command line, one per line of the input. Parsing never fails
// hard, a time it accepts prints as text that reads back as the same time, every series
// pattern it accepts names its pictures, every sprite run it accepts has cue times in whole
// milliseconds and sheets named apart from their index, and every sheet it accepts is laid out
// within its width, or refused with a reason, whatever the video's shape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli/arguments.h"
#include "host/cli/series_names.h"
#include "host/cli/sprite_layout.h"
#include "host/cli/stream_time.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"
#include "host/image/contact_sheet.h"

namespace {

using namespace znsshot::cli;

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t begin = 0;
  while (begin <= text.size() && words.size() < 64) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    words.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return words;
}

void CheckTime(std::string_view word) {
  const std::optional<int64_t> units = ParseTime(word);
  if (!units) return;
  if (*units < 0 || ParseTime(FormatTime(*units)) != units) std::abort();
}

// A stream time reads back from its description as the same time.
void CheckStreamTime(std::string_view word) {
  const std::optional<StreamTime> time = ParseStreamTime(word);
  if (time && ParseStreamTime(DescribeStreamTime(*time)) != time) std::abort();
}

void CheckSeries(const Arguments& arguments) {
  if (arguments.command != Command::Series) return;
  const bool several = arguments.sources.size() > 1;
  const int64_t every = arguments.spread ? kUnitsPerSecond : arguments.every;
  if (CheckSeriesPattern(arguments.output, arguments.count, every, several)) std::abort();
  // The first picture's name, and the last one's where its time fits (the series refuses the rest).
  const int64_t start = arguments.start.kind == StreamTime::Kind::FromStart ? arguments.start.value : 0;
  const std::string name = InputName(arguments.sources.back().name);
  if (SeriesFileName(arguments.output, 1, arguments.count, start, name).empty()) std::abort();
  const int64_t steps = arguments.count - 1;
  if (steps > 0 && every > (std::numeric_limits<int64_t>::max() - start) / steps) return;
  const int64_t last = start + steps * every;
  if (SeriesFileName(arguments.output, arguments.count, arguments.count, last, name).empty()) std::abort();
}

void CheckSprites(const Arguments& arguments) {
  if (arguments.command != Command::Sprites) return;
  if (arguments.every <= 0 || arguments.every % (kUnitsPerSecond / 1000) != 0) std::abort();
  if (arguments.grid.width < 1 || arguments.grid.height < 1 || !arguments.size) std::abort();
  const std::string index =
      SeriesFileName(arguments.output, 1, 1, 0, InputName(arguments.sources.back().name));
  if (index.size() < 4 || SpriteSheetFileName(index, 0, ".jpg") == index) std::abort();
}

void CheckSheet(const Arguments& arguments) {
  if (arguments.command != Command::Sheet) return;
  const PictureSize grid = arguments.grid;
  if (grid.width < 1 || grid.height < 1 || int64_t{grid.width} * grid.height > kMaxSeriesCount) std::abort();
  if (arguments.sheetWidth < 1 || arguments.sheetWidth > kMaxPictureSide) std::abort();
  if (SeriesFileName(arguments.output, 1, 1, 0, InputName(arguments.sources.back().name)).empty())
    std::abort();
  for (const PictureSize display : {PictureSize{1920, 1080}, PictureSize{1, 16384}, PictureSize{16384, 1}}) {
    std::string error;
    const std::optional<znsshot::image::SheetLayout> layout = znsshot::image::PlanSheet(
        arguments.sheetWidth, grid.width, grid.height, display.width, display.height, &error);
    if (!layout) {
      if (error.empty()) std::abort();
      continue;
    }
    if (layout->width != arguments.sheetWidth || layout->height > znsshot::image::kTallestSheet) std::abort();
    const int32_t last = grid.width * grid.height - 1;
    if (layout->TileX(grid.width - 1) + layout->tileWidth > layout->width) std::abort();
    if (layout->TileY(last) + layout->tileHeight > layout->height || layout->TileX(0) < 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> words = Words(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& word : words) {
    CheckTime(word);
    CheckStreamTime(word);
    ParseSize(word);
    ParseFrameRate(word);
    ParseCount(word);
  }
  const ParseResult result = ParseArguments(words);
  if (result.arguments.has_value() == !result.error.empty()) std::abort();
  if (result.arguments) {
    CheckSeries(*result.arguments);
    CheckSprites(*result.arguments);
    CheckSheet(*result.arguments);
  }
  return 0;
}
