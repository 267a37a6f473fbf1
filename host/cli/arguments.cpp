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

// Turns the words after the program's name into an Arguments record or a one-line error. Parser
// makes one pass: the first word picks the command, each later word goes through TakeWord to
// TakeOption or TakePositional, and CheckWhole runs last for the rules that need the whole line.
// In these steps an empty optional means carry on, while a filled one ends the parse, be it an
// error or the help result. The record builds up in parsed_, and next_ is shared so that an option
// can consume the word after it.
const std::map<std::string_view, Command> kCommands = {
    {"snap", Command::Snap},
    {"series", Command::Series},
    {"info", Command::Info},
    {"register", Command::Register},
    {"unregister", Command::Unregister},
    {"filters", Command::Filters},
    {"log", Command::Log},
    {"help", Command::Help},
};

constexpr std::string_view kSourceOptions[] = {"--input-size", "--fps", "--uyvy"};

// The options each command takes; every option but --uyvy takes a value.
std::set<std::string_view> OptionsOf(Command command) {
  // A command with no branch below keeps the empty set, so register or log refuses every option
  // except help, which TakeOption handles before it asks here.
  std::set<std::string_view> options;
  if (command == Command::Snap) options = {"--at", "--size", "--mode", "-o"};
  if (command == Command::Series) options = {"--start", "--every", "--count", "--size", "-o"};
  if (command == Command::Snap || command == Command::Series || command == Command::Info) {
    options.insert(std::begin(kSourceOptions), std::end(kSourceOptions));
  }
  return options;
}

// These are the same three commands that get the source options in OptionsOf, and the two lists
// have to change together.
bool TakesSource(Command command) {
  return command == Command::Snap || command == Command::Series || command == Command::Info;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

const char* kTimeForms = "(use seconds like 12.5, 1:02.5 or 400ms)";

// Good for a single Run: the fields are not reset between runs, and args_ refers to the caller's
// vector, which must outlive the parser.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParseResult Run() {
    if (args_.empty()) return ShapeError("no command given");
    const std::string& word = args_[0];
    if (word == "--help" || word == "-h") return Done();
    auto command = kCommands.find(word);
    if (command == kCommands.end()) return ShapeError("unknown command " + Quoted(word));
    parsed_.command = command->second;
    // TakeOption may move next_ on to a value, which keeps that value from being read again as a
    // word of its own.
    for (next_ = 1; next_ < args_.size(); ++next_) {
      if (std::optional<ParseResult> failed = TakeWord(args_[next_])) return *failed;
    }
    if (std::optional<ParseResult> failed = CheckWhole()) return *failed;
    return Done();
  }

 private:
  ParseResult Done() {
    ParseResult result;
    result.arguments = parsed_;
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
    // A lone "-" or an empty word counts as positional. The "-5" in "--at -5" does not come
    // through here, because TakeOption has already consumed it as the value.
    if (word.size() > 1 && word[0] == '-') return TakeOption(word);
    return TakePositional(word);
  }

  std::optional<ParseResult> TakePositional(const std::string& word) {
    if (parsed_.command == Command::Log && !logGiven_) {
      if (word != "on" && word != "off") return ShapeError("log takes on or off, not " + Quoted(word));
      parsed_.logOn = word == "on";
      logGiven_ = true;
      return std::nullopt;
    }
    // Only the first positional names the source, so "snap a.avi b.avi" is refused at b.avi.
    if (TakesSource(parsed_.command) && !sourceGiven_) {
      parsed_.source.name = word;
      sourceGiven_ = true;
      return std::nullopt;
    }
    return ShapeError("unexpected argument " + Quoted(word));
  }

  std::optional<ParseResult> TakeOption(const std::string& word) {
    std::string name = word;
    std::optional<std::string> value;
    // Only long options split at "=": "--size=320x240" gives a name and a value, while "-o=x"
    // stays whole and ends up unknown. The first "=" decides, so the value may contain more of
    // them, and "--size=" gives an empty value, not a missing one.
    if (size_t equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    }
    // One spelling from here on, so -o together with --output is caught as given twice.
    if (name == "--output") name = "-o";
    // Tested before OptionsOf, which does not list help. Returning here also skips CheckWhole, so
    // "series --help" works without --start.
    if (name == "--help" || name == "-h") {
      parsed_ = Arguments{};  // help for any command is the one usage text
      return Done();
    }
    if (!OptionsOf(parsed_.command).contains(name)) {
      bool known = false;
      // Snap and Series between them take every option there is, which is enough to tell a
      // misplaced option from a misspelt one. An option given only to some other command would
      // have to be looked up here too.
      for (Command c : {Command::Snap, Command::Series}) known |= OptionsOf(c).contains(name);
      if (!known) return ShapeError("unknown option " + Quoted(word));
      return ShapeError(Quoted(name) + " is not an option of " + Quoted(args_[0]));
    }
    if (!seen_.insert(name).second) return ShapeError(Quoted(name) + " is given twice");
    if (name == "--uyvy") {
      if (value) return ShapeError("--uyvy takes no value");
      parsed_.source.uyvy = true;
      return std::nullopt;
    }
    if (!value) {
      if (next_ + 1 >= args_.size()) return ShapeError(Quoted(name) + " needs a value");
      // The next word is taken whatever it looks like: in "--at --size" the time is "--size",
      // which then fails to parse.
      value = args_[++next_];
    }
    return TakeValue(name, *value);
  }

  std::optional<ParseResult> TakeValue(const std::string& name, const std::string& value) {
    if (name == "--at" || name == "--start" || name == "--every") {
      std::optional<int64_t> time = ParseTime(value);
      if (!time) return ValueError("bad time " + Quoted(value) + " for " + name + " " + kTimeForms);
      // ParseTime yields no negative times, so zero is the one interval left to refuse.
      if (name == "--every" && *time == 0) return ValueError("--every must be longer than 0");
      (name == "--at" ? parsed_.at : name == "--start" ? startGiven_ : everyGiven_) = *time;
      return std::nullopt;
    }
    if (name == "--size" || name == "--input-size") {
      std::optional<PictureSize> size = ParseSize(value);
      if (!size) {
        return ValueError("bad size " + Quoted(value) + " for " + name + " (use WxH, each side 1 to " +
                          std::to_string(kMaxPictureSide) + ", e.g. 320x240)");
      }
      // Packed 4:2:2 stores pixels in pairs that share their colour samples, so 321x240 is refused
      // here although --size accepts it.
      if (name == "--input-size" && size->width % 2 != 0) {
        return ValueError("bad size " + Quoted(value) +
                          " for --input-size (packed YUY2 frames have an even width)");
      }
      (name == "--size" ? parsed_.size : parsed_.source.inputSize) = *size;
      return std::nullopt;
    }
    if (name == "--count") {
      std::optional<int32_t> count = ParseCount(value);
      if (!count) {
        return ValueError("bad count " + Quoted(value) + " for --count (a whole number from 1 to " +
                          std::to_string(kMaxSeriesCount) + ")");
      }
      parsed_.count = *count;
      return std::nullopt;
    }
    if (name == "--fps") {
      std::optional<FrameRate> rate = ParseFrameRate(value);
      if (!rate)
        return ValueError("bad frame rate " + Quoted(value) + " for --fps (e.g. 25, 29.97 or 30000/1001)");
      parsed_.source.fps = *rate;
      return std::nullopt;
    }
    if (name == "--mode") {
      if (value == "next")
        parsed_.mode = SnapMode::Next;
      else if (value == "keep")
        parsed_.mode = SnapMode::Keep;
      else if (value == "pool")
        parsed_.mode = SnapMode::Pool;
      else
        return ValueError("bad mode " + Quoted(value) + " for --mode (next, keep or pool)");
      return std::nullopt;
    }
    // OptionsOf has filtered the names, so only -o is left; a new option without a branch above
    // would land here as a file name. Empty is refused because CheckWhole reads an empty output as
    // not given.
    if (value.empty()) return ValueError("-o needs a file name");
    parsed_.output = value;
    return std::nullopt;
  }

  std::optional<ParseResult> CheckWhole() {
    if (parsed_.command == Command::Log && !logGiven_) return ShapeError("log takes on or off");
    if (parsed_.command == Command::Series) {
      // A count of 0 can only mean that --count was absent, since ParseCount refuses 0. A start of
      // 0 is a valid time, which is why the times wait in optionals until now.
      if (!startGiven_ || !everyGiven_ || parsed_.count == 0) {
        return ShapeError("series needs --start, --every and --count");
      }
      parsed_.start = *startGiven_;
      parsed_.every = *everyGiven_;
    }
    const SourceArguments& source = parsed_.source;
    if (!source.isRaw() && (seen_.contains("--fps") || source.uyvy)) {
      return ValueError("--fps and --uyvy describe raw frames: give --input-size too");
    }
    // The source name defaults to the pattern, so --input-size without a file name is refused here
    // as well.
    if (source.isRaw() && source.isPattern()) {
      return ValueError("the test pattern has its own size: --input-size is for raw frame files");
    }
    // Filled in before the pattern check below, so that the default series name is checked like a
    // typed one.
    if (parsed_.output.empty()) {
      if (parsed_.command == Command::Snap) parsed_.output = kDefaultSnapOutput;
      if (parsed_.command == Command::Series) parsed_.output = kDefaultSeriesOutput;
    }
    if (parsed_.command == Command::Series) {
      if (std::optional<std::string> bad = CheckSeriesPattern(parsed_.output, parsed_.count, parsed_.every)) {
        return ValueError(*bad);
      }
    }
    return std::nullopt;
  }

  const std::vector<std::string>& args_;
  size_t next_ = 0;
  Arguments parsed_;
  // Holds the names as TakeOption normalised them, without values. CheckWhole also asks it about
  // --fps, because a rate equal to the default would not show that it was given.
  std::set<std::string> seen_;
  bool sourceGiven_ = false;
  bool logGiven_ = false;
  std::optional<int64_t> startGiven_;
  std::optional<int64_t> everyGiven_;
};

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  return Parser(args).Run();
}

}  // namespace znsshot::cli
