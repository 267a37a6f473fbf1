// arguments.cpp: the command-line grammar: commands, their options and the checks between them.
#include "host/cli/arguments.h"

#include <map>
#include <set>
#include <string_view>

#include "host/cli/series_names.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"

namespace znsshot::cli {
namespace {

// Turns the words after the program's name into an Arguments record, or into an error with its
// exit code, without opening a file. The tables and OptionsOf say which words each command
// accepts, and Parser applies them in two stages. The first walks the words left to right, parsing
// each value and keeping it in the record or in a member. The second, CheckWhole, runs once all
// words are known, so its checks and defaults do not depend on the order of the options. In both,
// nullopt means "go on" and a ParseResult ends the parse.
bool TakesSource(Command command) {
  return command == Command::Snap || command == Command::Series || command == Command::Sheet ||
         command == Command::Sprites || command == Command::Info;
}

const std::map<std::string_view, Command> kCommands = {
    {"snap", Command::Snap},
    {"series", Command::Series},
    {"sheet", Command::Sheet},
    {"sprites", Command::Sprites},
    {"info", Command::Info},
    {"register", Command::Register},
    {"unregister", Command::Unregister},
    {"filters", Command::Filters},
    {"log", Command::Log},
    {"help", Command::Help},
};

// Long names of options that have a short one.
const std::map<std::string_view, std::string_view> kAliases = {
    {"--output", "-o"},
    {"--no-clobber", "-n"},
    {"--overwrite", "-y"},
};

// Names stand here in the form they have after kAliases. An option missing from this set takes the
// next word as its value, so a new flag belongs here as well as in OptionsOf.
const std::set<std::string_view> kFlags = {"--uyvy", "--no-autorotate", "--spread", "--json", "-n", "-y"};

constexpr std::string_view kSourceOptions[] = {"--input-size",    "--fps",         "--uyvy",
                                               "--no-autorotate", "--deinterlace", "--tonemap"};
constexpr std::string_view kPictureOptions[] = {"--size", "-o", "--quality", "-n", "-y", "--json"};

// The options each command takes; every option but the flags takes a value.
std::set<std::string_view> OptionsOf(Command command) {
  // The assignments replace the whole set and the inserts add to it, so the inserts have to come
  // after. A command that matches no branch, such as log or register, gets an empty set, and then
  // TakeOption refuses every option but help.
  std::set<std::string_view> options;
  if (command == Command::Snap) options = {"--at", "--frame", "--mode", "--format"};
  if (command == Command::Series) options = {"--start", "--frame", "--every", "--count", "--spread"};
  // A sheet's pictures are sized by its width and grid.
  if (command == Command::Sheet)
    options = {"--grid", "--width", "--format", "-o", "--quality", "-n", "-y", "--json"};
  if (command == Command::Snap || command == Command::Series) {
    options.insert(std::begin(kPictureOptions), std::end(kPictureOptions));
  }
  // Sprites replace their index and sheets whole: a kept old sheet would not match the new index.
  if (command == Command::Sprites) {
    options = {"--every", "--tile", "--grid", "-o", "--format", "--quality", "-y", "--json"};
  }
  if (TakesSource(command)) {
    options.insert(std::begin(kSourceOptions), std::end(kSourceOptions));
  }
  if (command == Command::Info) options.insert("--json");
  return options;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

const char* kTimeForms = "(use seconds like 12.5, 1:02.5 or 400ms)";
const char* kStreamTimeForms =
    "(use seconds like 12.5, 1:02.5 or 400ms, a share like 50%, or -5 for 5 s before the end)";

// One object serves one Run: the members gather state from word to word and are not reset. It
// keeps a reference to the words, so the vector must outlive it.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : m_args(args) {}

  ParseResult Run() {
    if (m_args.empty()) return ShapeError("no command given");
    const std::string& word = m_args[0];
    // The record still has its default command here, Help, so returning it unchanged asks for the
    // usage text.
    if (word == "--help" || word == "-h") return Done();
    auto command = kCommands.find(word);
    if (command == kCommands.end()) return ShapeError("unknown command " + Quoted(word));
    m_parsed.command = command->second;
    // The index is a member because TakeOption moves it on when an option's value is the next
    // word. For "snap --at 5" it is 1 at "--at", TakeOption reads word 2 and leaves it at 2, and
    // the loop then ends at 3.
    for (m_next = 1; m_next < m_args.size(); ++m_next) {
      // A result here is not always a fault: --help after a command comes back the same way with
      // arguments set, and so skips CheckWhole.
      if (std::optional<ParseResult> failed = TakeWord(m_args[m_next])) return *failed;
    }
    if (std::optional<ParseResult> failed = CheckWhole()) return *failed;
    return Done();
  }

 private:
  ParseResult Done() {
    ParseResult result;
    result.arguments = m_parsed;
    return result;
  }

  static ParseResult Error(std::string message, bool showUsage) {
    ParseResult result;
    result.error = std::move(message);
    result.showUsage = showUsage;
    result.exitCode = 2;
    return result;
  }
  static ParseResult ShapeError(std::string message) { return Error(std::move(message), true); }
  static ParseResult ValueError(std::string message) { return Error(std::move(message), false); }

  std::optional<ParseResult> TakeWord(const std::string& word) {
    // After "--" every word is an input, a file named "-clip.mp4" too.
    if (!m_optionsEnded && word == "--") {
      m_optionsEnded = true;
      return std::nullopt;
    }
    // A lone "-" and an empty word are positional. A value that starts with a dash, as in "--at
    // -5" or "-o -", does not come through here, since TakeOption has already consumed it.
    if (!m_optionsEnded && word.size() > 1 && word[0] == '-') return TakeOption(word);
    return TakePositional(word);
  }

  std::optional<ParseResult> TakePositional(const std::string& word) {
    // Only the first word after log is read as the switch. A second one falls through to the
    // "unexpected argument" error, because log takes no source.
    if (m_parsed.command == Command::Log && !m_logGiven) {
      if (word != "on" && word != "off") return ShapeError("log takes on or off, not " + Quoted(word));
      m_parsed.logOn = word == "on";
      m_logGiven = true;
      return std::nullopt;
    }
    // snap and series take any number of inputs, info one.
    if (TakesSource(m_parsed.command) && (m_inputs.empty() || m_parsed.command != Command::Info)) {
      // Inputs are only collected here. CheckSources turns them into sources later, since options
      // that apply to them may still follow.
      m_inputs.push_back(word);
      return std::nullopt;
    }
    return ShapeError("unexpected argument " + Quoted(word));
  }

  std::optional<ParseResult> TakeOption(const std::string& word) {
    std::string name = word;
    std::optional<std::string> value;
    // Only long options are split, and at the first '=': "--output=a=b.bmp" gives the name
    // "--output" and the value "a=b.bmp". A word like "-o=x" stays whole and ends up as an unknown
    // option.
    if (size_t equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    }
    // Done after the split so that "--output=x" is found too. From here on only the short name is
    // used, which lets the duplicate check catch "-o" together with "--output".
    if (auto alias = kAliases.find(name); alias != kAliases.end()) name = alias->second;
    // Tested before the command's own options, so help works for each command. A fault in an
    // earlier word is still reported first, and in "-o --help" the word is taken as the file name.
    if (name == "--help" || name == "-h") {
      m_parsed = Arguments{};  // help for any command is the one usage text
      return Done();
    }
    if (!OptionsOf(m_parsed.command).contains(name)) {
      // Looks through the commands that have options, to tell a misspelt option from a real one
      // given to the wrong command.
      bool known = false;
      for (Command c : {Command::Snap, Command::Series, Command::Sheet, Command::Sprites, Command::Info})
        known |= OptionsOf(c).contains(name);
      if (!known) return ShapeError("unknown option " + Quoted(word));
      return ShapeError(Quoted(name) + " is not an option of " + Quoted(m_args[0]));
    }
    // The set also serves the later checks, which ask it whether --grid, --fps or -y was given
    // where the stored value alone does not tell.
    if (!m_seen.insert(name).second) return ShapeError(Quoted(name) + " is given twice");
    if (kFlags.contains(name)) {
      if (value) return ShapeError(name + " takes no value");
      TakeFlag(name);
      return std::nullopt;
    }
    // "--size=" has a value, the empty string, and does not consume the next word. Without '=' the
    // next word is taken whatever it looks like, so negative times and "-o -" work, but a
    // forgotten value swallows the option after it.
    if (!value) {
      if (m_next + 1 >= m_args.size()) return ShapeError(Quoted(name) + " needs a value");
      value = m_args[++m_next];
    }
    return TakeValue(name, *value);
  }

  // -y has no line here: CheckOutput looks for it in m_seen. The source flags go to members first,
  // and CheckSources copies them to each source.
  void TakeFlag(const std::string& name) {
    if (name == "--uyvy") m_uyvy = true;
    if (name == "--no-autorotate") m_view.autorotate = false;
    if (name == "--spread") m_parsed.spread = true;
    if (name == "--json") m_parsed.json = true;
    if (name == "-n") m_parsed.noClobber = true;
  }

  // The name has passed the alias table and OptionsOf, so the branches need no "unknown" case.
  // What matches none of them is taken as -o at the end; a new option with a value therefore needs
  // its own branch, or its value would become the output name.
  std::optional<ParseResult> TakeValue(const std::string& name, const std::string& value) {
    if (name == "--at" || name == "--start") {
      // Kept apart from the record so that CheckWhole can tell whether --frame was given as well.
      std::optional<StreamTime> time = ParseStreamTime(value);
      if (!time) return ValueError("bad time " + Quoted(value) + " for " + name + " " + kStreamTimeForms);
      (name == "--at" ? m_atGiven : m_startGiven) = *time;
      return std::nullopt;
    }
    if (name == "--frame") {
      std::optional<int64_t> frame = ParseFrameNumber(value);
      if (!frame) {
        return ValueError("bad frame number " + Quoted(value) + " for --frame (a whole number from 0, the " +
                          "first frame)");
      }
      // One member serves both commands: CheckWhole moves it to `at` for snap, and
      // CheckSeriesTimes moves it to `start` for series.
      m_frameGiven = StreamTime{StreamTime::Kind::Frame, *frame};
      return std::nullopt;
    }
    if (name == "--every") {
      std::optional<int64_t> time = ParseTime(value);
      if (!time) return ValueError("bad time " + Quoted(value) + " for --every " + kTimeForms);
      // Zero has to be refused because the later checks read every == 0 as "not given".
      if (*time == 0) return ValueError("--every must be longer than 0");
      m_parsed.every = *time;
      return std::nullopt;
    }
    if (name == "--size" || name == "--tile" || name == "--input-size") {
      // --size and --tile share one field, which works because no command takes both. They may
      // leave out a side, while raw frames need both sides to be known.
      const bool picture = name != "--input-size";
      std::optional<PictureSize> size = picture ? ParsePictureSize(value) : ParseSize(value);
      if (!size) {
        return ValueError("bad size " + Quoted(value) + " for " + name + " (use WxH" +
                          (picture ? ", W or xH" : "") + ", each side 1 to " +
                          std::to_string(kMaxPictureSide) + ", e.g. 320x240)");
      }
      // Two neighbouring pixels share one group of four bytes in packed 4:2:2, so a width of 321
      // would end in half a group; 320 passes.
      if (name == "--input-size" && size->width % 2 != 0) {
        return ValueError("bad size " + Quoted(value) +
                          " for --input-size (packed YUY2 frames have an even width)");
      }
      (picture ? m_parsed.size : m_inputSize) = *size;
      return std::nullopt;
    }
    if (name == "--grid") {
      std::optional<PictureSize> grid = ParseSize(value);
      if (!grid) {
        return ValueError("bad grid " + Quoted(value) +
                          " for --grid (use CxR, columns and rows each 1 or more, e.g. 10x10)");
      }
      m_parsed.grid = *grid;
      return std::nullopt;
    }
    if (name == "--width") {
      std::optional<int64_t> width = ParseWholeNumber(value, kMaxPictureSide);
      // A sheetWidth of 0 means "not given" to CheckSheet, which would quietly put the default in
      // its place.
      if (!width || *width == 0) {
        return ValueError("bad width " + Quoted(value) + " for --width (a whole number of pixels from 1 to " +
                          std::to_string(kMaxPictureSide) + ")");
      }
      m_parsed.sheetWidth = static_cast<int32_t>(*width);
      return std::nullopt;
    }
    if (name == "--count") {
      std::optional<int32_t> count = ParseCount(value);
      if (!count) {
        return ValueError("bad count " + Quoted(value) + " for --count (a whole number from 1 to " +
                          std::to_string(kMaxSeriesCount) + ")");
      }
      m_parsed.count = *count;
      return std::nullopt;
    }
    if (name == "--quality") {
      std::optional<int32_t> quality = ParseQuality(value);
      if (!quality)
        return ValueError("bad quality " + Quoted(value) + " for --quality (a whole number from 1 to 100)");
      m_parsed.quality = *quality;
      return std::nullopt;
    }
    if (name == "--fps") {
      std::optional<FrameRate> rate = ParseFrameRate(value);
      if (!rate)
        return ValueError("bad frame rate " + Quoted(value) + " for --fps (e.g. 25, 29.97 or 30000/1001)");
      m_fps = *rate;
      return std::nullopt;
    }
    if (name == "--deinterlace") {
      const std::map<std::string_view, Deinterlace> choices = {
          {"auto", Deinterlace::Auto}, {"on", Deinterlace::On}, {"off", Deinterlace::Off}};
      auto choice = choices.find(value);
      if (choice == choices.end())
        return ValueError("bad choice " + Quoted(value) + " for --deinterlace (auto, on or off)");
      m_view.deinterlace = choice->second;
      return std::nullopt;
    }
    if (name == "--tonemap") {
      if (value != "auto" && value != "off")
        return ValueError("bad choice " + Quoted(value) + " for --tonemap (auto or off)");
      m_view.tonemap = value == "auto";
      return std::nullopt;
    }
    if (name == "--mode") {
      if (value == "next")
        m_parsed.mode = SnapMode::Next;
      else if (value == "keep")
        m_parsed.mode = SnapMode::Keep;
      else if (value == "pool")
        m_parsed.mode = SnapMode::Pool;
      else
        return ValueError("bad mode " + Quoted(value) + " for --mode (next, keep or pool)");
      return std::nullopt;
    }
    if (name == "--format") {
      // An empty name, as from "--format=", would look like a missing option to the later checks,
      // which test format.empty().
      if (value.empty()) return ValueError("--format needs a picture format's name");
      m_parsed.format = value;
      return std::nullopt;
    }
    // Refused here because CheckOutput, CheckSheet and CheckSprites fill an empty output with a
    // default name, which would hide the mistake.
    if (value.empty()) return ValueError("-o needs a file name");
    m_parsed.output = value;
    return std::nullopt;
  }

  std::optional<ParseResult> CheckWhole() {
    if (m_parsed.command == Command::Log && !m_logGiven) return ShapeError("log takes on or off");
    // Has to run before the command's own checks: they count m_parsed.sources to see whether there
    // are several inputs. Commands without inputs pass with the one default source.
    if (std::optional<ParseResult> failed = CheckSources()) return failed;
    if (m_parsed.command == Command::Snap) {
      if (m_atGiven && m_frameGiven) return ShapeError("give --at or --frame, not both");
      // With neither option given, `at` stays empty.
      if (m_atGiven) m_parsed.at = m_atGiven;
      if (m_frameGiven) m_parsed.at = m_frameGiven;
    }
    if (m_parsed.command == Command::Series) {
      // Comes before CheckOutput, which passes count and every on to the pattern check and needs
      // them complete.
      if (std::optional<ParseResult> failed = CheckSeriesTimes()) return failed;
    }
    // Sprites must not go on to CheckOutput: CheckSprites always leaves a format set, and
    // CheckOutput refuses one when the output is a file.
    if (m_parsed.command == Command::Sprites) return CheckSprites();
    if (m_parsed.command == Command::Sheet) return CheckSheet();
    if (m_parsed.command == Command::Snap || m_parsed.command == Command::Series) return CheckOutput();
    return std::nullopt;
  }

  std::optional<ParseResult> CheckSheet() {
    if (!m_seen.contains("--grid")) m_parsed.grid = kDefaultSheetGrid;
    // Multiplied in 64 bits so that two large sides cannot overflow int32_t before the comparison.
    // The default grid of 4x4 gives 16 pictures.
    if (int64_t{m_parsed.grid.width} * m_parsed.grid.height > kMaxSeriesCount) {
      return ValueError("a grid of " + std::to_string(m_parsed.grid.width) + "x" +
                        std::to_string(m_parsed.grid.height) + " is more than " +
                        std::to_string(kMaxSeriesCount) + " pictures");
    }
    if (m_parsed.sheetWidth == 0) m_parsed.sheetWidth = kDefaultSheetWidth;
    // Filled in before CheckOutput, so that its snapshot names do not apply to a sheet. The
    // default holds {name} and so also passes the check for several inputs.
    if (m_parsed.output.empty()) m_parsed.output = kDefaultSheetOutput;
    return CheckOutput();
  }

  std::optional<ParseResult> CheckSources() {
    // The record starts with the test pattern as its one source. It is dropped only when inputs
    // were given; otherwise it stays and receives the options below like a file.
    if (!m_inputs.empty()) m_parsed.sources.clear();
    for (const std::string& input : m_inputs) {
      // An empty word (an unset shell variable, say) names no file, and would name its pictures "".
      if (input.empty()) return ValueError("an empty name is not a source: give a video file or pattern");
      m_parsed.sources.push_back({input});
    }
    for (SourceArguments& source : m_parsed.sources) {
      source.inputSize = m_inputSize;
      source.fps = m_fps;
      source.uyvy = m_uyvy;
      source.view = m_view;
    }
    // --fps is looked up in m_seen because m_fps always holds a rate, 30/1 by default.
    if (!m_inputSize && (m_seen.contains("--fps") || m_uyvy)) {
      return ValueError("--fps and --uyvy describe raw frames: give --input-size too");
    }
    // This also catches --input-size without any input, since the source is then the default test
    // pattern.
    for (const SourceArguments& source : m_parsed.sources) {
      if (source.IsRaw() && source.IsPattern()) {
        return ValueError("the test pattern has its own size: --input-size is for raw frame files");
      }
    }
    // Compares names without directory and extension, as {name} will show them: "a/clip.mp4" and
    // "b/clip.mkv" both become "clip" and are refused.
    std::set<std::string> names;
    for (const SourceArguments& source : m_parsed.sources) {
      if (!names.insert(InputName(source.name)).second && m_parsed.sources.size() > 1) {
        return ValueError("two inputs are named " + Quoted(InputName(source.name)) +
                          ": {name} would give their pictures the same names");
      }
    }
    return std::nullopt;
  }

  std::optional<ParseResult> CheckSeriesTimes() {
    if (m_parsed.spread) {
      // Testing every against 0 is enough to see whether --every was given, since TakeValue
      // refuses 0.
      if (m_startGiven || m_frameGiven || m_parsed.every != 0) {
        return ShapeError(
            "--spread places the pictures over the whole stream: leave out --start, --frame and "
            "--every");
      }
      if (m_parsed.count == 0) return ShapeError("series --spread needs --count");
      return std::nullopt;
    }
    if (m_startGiven && m_frameGiven) return ShapeError("give --start or --frame, not both");
    if (!(m_startGiven || m_frameGiven) || m_parsed.every == 0 || m_parsed.count == 0) {
      return ShapeError("series needs --start (or --frame), --every and --count, or --count and --spread");
    }
    // The checks above leave exactly one of the two set, so the dereference has a value on either
    // side.
    m_parsed.start = m_startGiven ? *m_startGiven : *m_frameGiven;
    return std::nullopt;
  }

  std::optional<ParseResult> CheckSprites() {
    if (m_parsed.every == 0) m_parsed.every = kDefaultSpriteEvery;
    // Cue times are whole milliseconds; so then is every tile's time.
    if (m_parsed.every % (kUnitsPerSecond / 1000) != 0) {
      // One millisecond is 10,000 units. An interval of 4,000,000 units (400 ms) passes, while
      // 5,000 units (half a millisecond) leaves a remainder and is refused.
      return ValueError(
          "--every must be a whole number of milliseconds for sprites, as WebVTT cue times are");
    }
    if (!m_parsed.size) m_parsed.size = kDefaultSpriteTile;
    if (!m_seen.contains("--grid")) m_parsed.grid = kDefaultSpriteGrid;
    if (m_parsed.format.empty()) m_parsed.format = kDefaultSpriteFormat;
    const bool several = m_parsed.sources.size() > 1;
    if (m_parsed.output.empty())
      m_parsed.output = several ? kDefaultSpritesOutputOfInputs : kDefaultSpritesOutput;
    if (m_parsed.ToStandardOutput())
      return ValueError("sprites write an index and its sheets: give -o a .vtt file");
    const std::string& output = m_parsed.output;
    // Takes the last four characters, lowered for ASCII letters only, so "THUMBS.VTT" passes. A
    // shorter name gives "" and fails the comparison below.
    std::string extension = output.size() >= 4 ? output.substr(output.size() - 4) : "";
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension != ".vtt") {
      return ValueError("-o names the WebVTT index, a .vtt file (its sheets go beside it), not " +
                        Quoted(output));
    }
    // {name} is not in the list: it stays allowed, and CheckSeriesPattern requires it when there
    // are several inputs.
    for (const char* placeholder : {"{index}", "{ms}", "{rt}"}) {
      if (output.find(placeholder) != std::string::npos) {
        return ValueError("the index's name takes no " + std::string(placeholder) +
                          ": its sheets are numbered after it (thumbs.vtt, thumbs-1.jpg, ...)");
      }
    }
    // There is one index per input, hence a count of 1. With that the interval has no effect, and
    // only the braces and the {name} rule are checked.
    if (std::optional<std::string> bad = CheckSeriesPattern(output, 1, kUnitsPerSecond, several)) {
      return ValueError(*bad);
    }
    return std::nullopt;
  }

  std::optional<ParseResult> CheckOutput() {
    const bool several = m_parsed.sources.size() > 1;
    const bool series = m_parsed.command == Command::Series;
    if (m_parsed.noClobber && m_seen.contains("-y")) return ShapeError("give -n or -y, not both");
    if (m_parsed.output.empty()) {
      m_parsed.output = series ? (several ? kDefaultSeriesOutputOfInputs : kDefaultSeriesOutput)
                               : (several ? kDefaultSnapOutputOfInputs : kDefaultSnapOutput);
    }
    // Handled before the --format check below, because this is the only output of these commands
    // for which --format is accepted. The branch returns early, as "-" is not a name pattern.
    if (m_parsed.ToStandardOutput()) {
      if (series)
        return ValueError("-o - writes one picture to the standard output: give a series a name pattern");
      if (several)
        return ValueError(
            "-o - writes one picture to the standard output: give several inputs a name "
            "with {name}");
      if (m_parsed.json) return ValueError("--json and -o - would both use the standard output");
      if (m_parsed.noClobber) return ValueError("-n keeps existing files: -o - writes no file");
      if (m_parsed.format.empty()) m_parsed.format = kDefaultStandardOutputFormat;
      return std::nullopt;
    }
    if (!m_parsed.format.empty()) {
      return ValueError("--format is for -o - (the standard output): a file's name gives its format");
    }
    // Snap and sheet write one picture per input, so their names need not differ by index or time.
    const int32_t count = series ? m_parsed.count : 1;
    // With --spread the stored interval is 0, which would make the pattern check refuse {ms}; one
    // second is passed in its place. A series with a step passes its real interval, so {ms} is
    // refused below 10,000 units.
    const int64_t every = series && !m_parsed.spread ? m_parsed.every : kUnitsPerSecond;
    if (std::optional<std::string> bad = CheckSeriesPattern(m_parsed.output, count, every, several)) {
      return ValueError(*bad);
    }
    return std::nullopt;
  }

  const std::vector<std::string>& m_args;
  size_t m_next = 0;
  Arguments m_parsed;
  // Options given so far, under the names they have after kAliases.
  std::set<std::string> m_seen;
  bool m_logGiven = false;
  bool m_optionsEnded = false;
  // Inputs and source options wait here until CheckSources, so "--fps 25" acts on an input whether
  // it comes before or after it.
  std::vector<std::string> m_inputs;
  std::optional<PictureSize> m_inputSize;
  FrameRate m_fps;
  bool m_uyvy = false;
  ViewOptions m_view;
  std::optional<StreamTime> m_atGiven;
  std::optional<StreamTime> m_startGiven;
  std::optional<StreamTime> m_frameGiven;
};

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  return Parser(args).Run();
}

// The frame rate and byte order are passed on only with an input size, as part of the raw layout.
// Without one they are dropped, and options.raw keeps its default.
sources::SourceOptions SourceArguments::ToSourceOptions() const {
  sources::SourceOptions options;
  options.name = name;
  if (inputSize) {
    options.raw = sources::RawLayout{inputSize->width,
                                     inputSize->height,
                                     {fps.numerator, fps.denominator},
                                     uyvy ? sources::PackedOrder::Uyvy : sources::PackedOrder::Yuy2};
  }
  options.view = view;
  return options;
}

}  // namespace znsshot::cli
