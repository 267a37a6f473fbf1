// cli_arguments_test.cpp: argument lists of znsshot and what the parser makes of them.
#include <gtest/gtest.h>

#include "host/cli/arguments.h"

namespace znsshot::cli {
namespace {

using Args = std::vector<std::string>;

// Builds the SCOPED_TRACE text that tells which row of a table failed. The separator depends on
// whether any text exists yet, so an empty argument shows up only as a space: {"snap", "-o", ""}
// becomes "snap -o " with a trailing blank.
std::string Joined(const Args& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// The result expected for a bare snap. Fields not set here keep the defaults of Arguments, and the
// tests compare whole objects, so a parser that touches an unrelated field fails too.
Arguments Snap() {
  Arguments a;
  a.command = Command::Snap;
  a.output = kDefaultSnapOutput;
  return a;
}

// Takes start and every in units of 100 ns, the unit the parser delivers: "400ms" is expected as
// 4'000'000 and "1" as 10'000'000.
Arguments Series(int64_t start, int64_t every, int32_t count) {
  Arguments a;
  a.command = Command::Series;
  a.output = kDefaultSeriesOutput;
  a.start = start;
  a.every = every;
  a.count = count;
  return a;
}

// For commands whose expected result has no default output name set. The help rows use it as well,
// so options read before -h must not survive in the result: "snap --at 1 -h" has to equal a plain
// Help.
Arguments Plain(Command command) {
  Arguments a;
  a.command = command;
  return a;
}

// Lets a table row state its expectation as one expression. The base is taken by value, so a
// change made for one row cannot leak into another.
template <typename Change>
Arguments With(Arguments a, Change change) {
  change(a);
  return a;
}

// Each row pairs a command line with the complete result. Together they cover both spellings of a
// value ("--at 12.5" and "--at=1:02.5"), options before and after the file name, and defaults. The
// word "pattern" must leave source exactly as a bare snap does.
TEST(CliArguments, AcceptedCommandLines) {
  const struct {
    Args args;
    Arguments expected;
  } cases[] = {
      {{"snap"}, Snap()},
      {{"snap", "pattern", "--at", "12.5", "--size", "320x240", "--mode", "next", "-o", "a.png"},
       With(Snap(),
            [](Arguments& a) {
              // 12.5 seconds times 10'000'000 units per second.
              a.at = 125'000'000;
              a.size = PictureSize{320, 240};
              a.mode = SnapMode::Next;
              a.output = "a.png";
            })},
      {{"snap", "--mode=keep", "--at=1:02.5", "--output=x.bmp"},
       With(Snap(),
            [](Arguments& a) {
              a.mode = SnapMode::Keep;
              // One minute and 2.5 seconds are 62.5 seconds, so 625'000'000 units.
              a.at = 625'000'000;
              a.output = "x.bmp";
            })},
      {{"snap", "clip.yuv", "--input-size", "640x480", "--fps", "25", "--uyvy"},
       With(Snap(),
            [](Arguments& a) {
              a.source.name = "clip.yuv";
              a.source.inputSize = PictureSize{640, 480};
              // A whole rate is kept as a fraction over 1.
              a.source.fps = {25, 1};
              a.source.uyvy = true;
            })},
      {{"snap", "--input-size", "2x2", "frames.raw"},
       With(Snap(),
            [](Arguments& a) {
              // The "2x2" before it belongs to --input-size, so the file name is the first free
              // argument even though it comes last.
              a.source.name = "frames.raw";
              a.source.inputSize = PictureSize{2, 2};
            })},
      {{"snap", "movie.mkv", "--at", "50:00"},
       With(Snap(),
            [](Arguments& a) {
              a.source.name = "movie.mkv";
              // 50 minutes are 3000 seconds. The product no longer fits in 32 bits, so this row
              // also needs 64-bit arithmetic along the way.
              a.at = 30'000'000'000;
            })},
      {{"series", "--start", "1", "--every", "400ms", "--count", "5"}, Series(10'000'000, 4'000'000, 5)},
      {{"series", "movie.mkv", "--count", "3", "--every", "2s", "--start", "0", "-o", "s-{ms}.png", "--size",
        "64x48"},
       With(Series(0, 20'000'000, 3),
            [](Arguments& a) {
              a.source.name = "movie.mkv";
              a.output = "s-{ms}.png";
              a.size = PictureSize{64, 48};
            })},
      {{"series", "--start", "0", "--every", "1", "--count", "1", "-o", "one.bmp"},
       With(Series(0, 10'000'000, 1), [](Arguments& a) { a.output = "one.bmp"; })},
      {{"info"}, Plain(Command::Info)},
      {{"info", "movie.mkv"}, With(Plain(Command::Info), [](Arguments& a) { a.source.name = "movie.mkv"; })},
      {{"register"}, Plain(Command::Register)},
      {{"unregister"}, Plain(Command::Unregister)},
      {{"filters"}, Plain(Command::Filters)},
      {{"log", "on"}, With(Plain(Command::Log), [](Arguments& a) { a.logOn = true; })},
      {{"log", "off"}, Plain(Command::Log)},
      {{"--help"}, Plain(Command::Help)},
      {{"help"}, Plain(Command::Help)},
      {{"snap", "--at", "1", "-h"}, Plain(Command::Help)},
      {{"series", "--help"}, Plain(Command::Help)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ParseResult result = ParseArguments(c.args);
    // Must be an ASSERT, because the comparison below dereferences the optional. It also ends the
    // test, so rows after a refused one are not tried.
    ASSERT_TRUE(result.arguments.has_value()) << result.error;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.error.empty());
    // Compared as a plain bool, so a failure does not print the differing field; the trace with
    // the command line is what identifies the row.
    EXPECT_TRUE(*result.arguments == c.expected);
  }
}

// The messages are compared in full, so any change of wording in the parser has to be made here as
// well. Several rows have just one thing wrong, while {"snap", "--at"} and {"snap", "-o", ""}
// separate a value that is absent from one that is present but empty.
TEST(CliArguments, RefusedCommandLinesSayWhyInOneLine) {
  const struct {
    Args args;
    const char* error;
    // True in the rows where the command line has the wrong shape, such as an unknown option, a
    // missing value or a repeated option. False where the shape is right but a value, or a
    // combination of options, cannot be used.
    bool showUsage;
  } cases[] = {
      {{}, "no command given", true},
      {{"snapshot"}, "unknown command 'snapshot'", true},
      {{"snap", "--frobnicate"}, "unknown option '--frobnicate'", true},
      {{"snap", "-x"}, "unknown option '-x'", true},
      {{"snap", "--every", "1"}, "'--every' is not an option of 'snap'", true},
      {{"info", "--at", "1"}, "'--at' is not an option of 'info'", true},
      {{"register", "--uyvy"}, "'--uyvy' is not an option of 'register'", true},
      {{"snap", "a.yuv", "b.yuv"}, "unexpected argument 'b.yuv'", true},
      {{"filters", "all"}, "unexpected argument 'all'", true},
      {{"snap", "--at"}, "'--at' needs a value", true},
      {{"snap", "--at", "1", "--at", "2"}, "'--at' is given twice", true},
      {{"snap", "--uyvy=yes", "--input-size", "2x2", "f"}, "--uyvy takes no value", true},
      {{"log"}, "log takes on or off", true},
      {{"log", "maybe"}, "log takes on or off, not 'maybe'", true},
      {{"series", "--start", "0", "--every", "1"}, "series needs --start, --every and --count", true},
      {{"snap", "--at", "12,5"}, "bad time '12,5' for --at (use seconds like 12.5, 1:02.5 or 400ms)", false},
      {{"series", "--start", "-1", "--every", "1", "--count", "2"},
       "bad time '-1' for --start (use seconds like 12.5, 1:02.5 or 400ms)",
       false},
      {{"series", "--start", "0", "--every", "0", "--count", "2"}, "--every must be longer than 0", false},
      {{"series", "--start", "0", "--every", "1", "--count", "0"},
       "bad count '0' for --count (a whole number from 1 to 100000)",
       false},
      {{"snap", "--size", "320x0"},
       "bad size '320x0' for --size (use WxH, each side 1 to 16384, e.g. 320x240)",
       false},
      {{"snap", "f.yuv", "--input-size", "641x480"},
       "bad size '641x480' for --input-size (packed YUY2 frames have an even width)",
       false},
      {{"snap", "f.yuv", "--input-size", "640x480", "--fps", "0"},
       "bad frame rate '0' for --fps (e.g. 25, 29.97 or 30000/1001)",
       false},
      {{"snap", "--mode", "fast"}, "bad mode 'fast' for --mode (next, keep or pool)", false},
      {{"snap", "-o", ""}, "-o needs a file name", false},
      {{"snap", "f.yuv", "--fps", "25"},
       "--fps and --uyvy describe raw frames: give --input-size too",
       false},
      {{"info", "f.yuv", "--uyvy"}, "--fps and --uyvy describe raw frames: give --input-size too", false},
      {{"snap", "--input-size", "640x480"},
       "the test pattern has its own size: --input-size is for raw frame files",
       false},
      {{"series", "--start", "0", "--every", "1", "--count", "2", "-o", "same.bmp"},
       "the output pattern names every picture the same: put {index} in it (or {rt}, or {ms} for intervals "
       "of 1 "
       "ms or more)",
       false},
      {{"series", "--start", "0", "--every", "1", "--count", "2", "-o", "{n}.bmp"},
       "unknown placeholder '{n}' in the output pattern (use {index}, {ms} or {rt})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ParseResult result = ParseArguments(c.args);
    // A refusal must leave the optional empty, not hand back the arguments read up to the error.
    EXPECT_FALSE(result.arguments.has_value());
    EXPECT_EQ(result.error, c.error);
    // Holds the message to one line independently of the expected texts, so a line break added to
    // both the parser and the table is still caught.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    EXPECT_EQ(result.showUsage, c.showUsage);
    // Refusals share exit code 2 whether or not the usage text is to be shown; accepted lines,
    // help included, give 0.
    EXPECT_EQ(result.exitCode, 2);
  }
}

// The word list is kept by hand: a new command, option or placeholder is checked here only once it
// has been added to it.
TEST(CliArguments, UsageNamesEveryCommandAndOption) {
  const std::string usage = UsageText();
  for (const char* word :
       {"snap",         "series", "info",   "register", "unregister", "filters", "log on|off",
        "--at",         "--size", "--mode", "-o",       "--start",    "--every", "--count",
        "--input-size", "--fps",  "--uyvy", "{index}",  "{ms}",       "{rt}"}) {
    // The loop has no trace, so the streamed word is what names the missing entry.
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace znsshot::cli
