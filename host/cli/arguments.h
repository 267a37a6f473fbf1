// arguments.h: the znsshot command line as a plain record, and its parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/stream_time.h"
#include "host/sources/source_options.h"

namespace znsshot::cli {

enum class Command { Help, Snap, Series, Sheet, Sprites, Info, Register, Unregister, Filters, Log };

// next: IZNSShot2::SnapShot; keep: keep-buffer option and SnapShot2; pool: IZNSShot4::SnapShot4.
enum class SnapMode { Next, Keep, Pool };

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PictureSize&) const = default;
};

struct FrameRate {
  int64_t numerator = 30;  // frames per `denominator` seconds
  int64_t denominator = 1;
  bool operator==(const FrameRate&) const = default;
};

// The sources' own words for what the command line names.
using sources::Deinterlace;
using sources::kPatternSource;
using sources::ViewOptions;

struct SourceArguments {
  std::string name = kPatternSource;     // "pattern", or a file
  std::optional<PictureSize> inputSize;  // set: the file holds raw packed frames of this size
  FrameRate fps;                         // raw frames only
  bool uyvy = false;                     // raw frames only: UYVY rather than YUY2 byte order
  ViewOptions view;                      // decoded files only
  bool operator==(const SourceArguments&) const = default;
  bool IsPattern() const { return name == kPatternSource; }
  bool IsRaw() const { return inputSize.has_value(); }
  // What the sources open it by.
  sources::SourceOptions ToSourceOptions() const;
};

constexpr const char* kDefaultSnapOutput = "snapshot.bmp";
constexpr const char* kDefaultSeriesOutput = "series-{index}.bmp";
// With several inputs each input's pictures carry its name.
constexpr const char* kDefaultSnapOutputOfInputs = "{name}.bmp";
constexpr const char* kDefaultSeriesOutputOfInputs = "{name}-{index}.bmp";
constexpr const char* kDefaultSpritesOutput = "thumbs.vtt";
constexpr const char* kDefaultSpritesOutputOfInputs = "{name}-thumbs.vtt";
constexpr const char* kDefaultSheetOutput = "{name}-sheet.jpg";
constexpr PictureSize kDefaultSheetGrid = {4, 4};
constexpr int32_t kDefaultSheetWidth = 1280;
constexpr const char* kStandardOutput = "-";
constexpr const char* kDefaultStandardOutputFormat = "png";
constexpr const char* kDefaultSpriteFormat = "jpg";
constexpr int64_t kDefaultSpriteEvery = 10 * 10'000'000;  // 10 s in 100 ns units
constexpr PictureSize kDefaultSpriteTile = {160, 0};      // the height from the display aspect
constexpr PictureSize kDefaultSpriteGrid = {10, 10};

struct Arguments {
  Command command = Command::Help;
  // One per input, in the order given, each with the raw frame options; the test pattern when none.
  std::vector<SourceArguments> sources = {SourceArguments{}};
  std::optional<StreamTime> at;  // snap: --at or --frame
  // Picture size (sprites: --tile); the source's display size when absent. A side of 0 follows the
  // display aspect.
  std::optional<PictureSize> size;
  PictureSize grid;        // sheet and sprites: pictures across (width) and down (height) a sheet
  int32_t sheetWidth = 0;  // sheet: its width in pixels
  SnapMode mode = SnapMode::Pool;
  // A name pattern; kStandardOutput: the standard output (snap, sheet); sprites: the index
  std::string output;
  // The picture format's name for the standard output and for sprite sheets (--format), "" otherwise
  std::string format;
  int32_t quality = 0;     // --quality, 1 to 100; 0: the format's default
  bool noClobber = false;  // -n: existing files are kept
  bool json = false;       // --json: one JSON object per picture (per input for info) on standard output
  StreamTime start;        // series: --start or --frame
  int64_t every = 0;       // series and sprites, 100 ns units, positive; 0 with spread
  int32_t count = 0;       // series, positive
  bool spread = false;     // series: count pictures spread over the whole stream
  bool logOn = false;      // log on|off
  bool operator==(const Arguments&) const = default;
  bool ToStandardOutput() const { return output == kStandardOutput; }
};

// A parse either gives arguments or a one-line error; a user fault is exit code 2, and the
// usage text follows the error when the fault is in the command's shape.
struct ParseResult {
  std::optional<Arguments> arguments;
  std::string error;
  bool showUsage = false;
  int exitCode = 0;
};

// args: the words after the program's name.
ParseResult ParseArguments(const std::vector<std::string>& args);

// The usage text, for --help and after a shape error.
std::string UsageText();

}  // namespace znsshot::cli
