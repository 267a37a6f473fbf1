// cli_arguments_test.cpp: argument lists of znsshot and what the parser makes of them.
#include <gtest/gtest.h>

#include "host/cli/arguments.h"

namespace znsshot::cli {
namespace {

using Args = std::vector<std::string>;

// Names a case in failure traces by its command line. An empty argument adds its separator but no
// text, so it shows up as a doubled or trailing space.
std::string Joined(const Args& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// Expected result of a bare "snap". Fields not set here keep the defaults of Arguments, so
// comparing whole values also checks that the parser leaves them alone.
Arguments Snap() {
  Arguments a;
  a.command = Command::Snap;
  a.output = kDefaultSnapOutput;
  return a;
}

// Expected result of a series. Times count 10,000,000 units to the second, so "400ms" is
// 4,000,000. Cases that place the first picture by frame or from the end pass 0 here and replace
// start afterwards; a spread series passes 0 for both times.
Arguments Series(int64_t start, int64_t every, int32_t count) {
  Arguments a;
  a.command = Command::Series;
  a.output = kDefaultSeriesOutput;
  a.start = StreamTime::At(start);
  a.every = every;
  a.count = count;
  return a;
}

// Expected result of a bare "sprites". The size field holds what --tile gives, while grid holds
// the columns and rows of a sheet.
Arguments Sprites() {
  Arguments a;
  a.command = Command::Sprites;
  a.output = kDefaultSpritesOutput;
  a.every = kDefaultSpriteEvery;
  a.size = kDefaultSpriteTile;
  a.grid = kDefaultSpriteGrid;
  a.format = kDefaultSpriteFormat;
  return a;
}

// Expected result of a command with no default output of its own to fill in. The help cases use it
// even after "snap --at 1", so asking for help must drop whatever was parsed before it.
Arguments Plain(Command command) {
  Arguments a;
  a.command = command;
  return a;
}

// Takes the base by value, so a case can edit its copy and return it within the table's
// initializer, listing just the fields that differ from the base.
template <typename Change>
Arguments With(Arguments a, Change change) {
  change(a);
  return a;
}

// Each case compares the complete Arguments, so an option that changes a field its case does not
// list fails as surely as one that has no effect.
TEST(CliArguments, AcceptedCommandLines) {
  const struct {
    Args args;
    Arguments expected;
  } cases[] = {
      {{"snap"}, Snap()},
      {{"snap", "pattern", "--at", "12.5", "--size", "320x240", "--mode", "next", "-o", "a.png"},
       With(Snap(),
            [](Arguments& a) {
              // 12.5 s at 10,000,000 units to the second.
              a.at = StreamTime::At(125'000'000);
              a.size = PictureSize{320, 240};
              a.mode = SnapMode::Next;
              a.output = "a.png";
            })},
      {{"snap", "--mode=keep", "--at=1:02.5", "--output=x.bmp"},
       With(Snap(),
            [](Arguments& a) {
              a.mode = SnapMode::Keep;
              // Minutes and seconds: 1:02.5 is 62.5 s, or 625,000,000 units. This case also gives
              // its values after "=" instead of as separate words.
              a.at = StreamTime::At(625'000'000);
              a.output = "x.bmp";
            })},
      {{"snap", "clip.yuv", "--input-size", "640x480", "--fps", "25", "--uyvy"},
       With(Snap(),
            [](Arguments& a) {
              // Arguments starts out with one source, so a single input is described by editing
              // sources[0] rather than by adding an element.
              a.sources[0].name = "clip.yuv";
              a.sources[0].inputSize = PictureSize{640, 480};
              // Rates are kept as fractions, so a whole number gets the denominator 1.
              a.sources[0].fps = {25, 1};
              a.sources[0].uyvy = true;
            })},
      {{"snap", "--at", "1", "--", "-clip.mp4"},
       With(Snap(),
            [](Arguments& a) {
              a.at = StreamTime::At(10'000'000);
              // After "--" a word that begins with a dash is a source name. The info case below
              // does the same with "--json", which must become the name and leave the json field
              // unset.
              a.sources[0].name = "-clip.mp4";
            })},
      {{"info", "--", "--json"}, With(Plain(Command::Info), [](Arguments& a) { a.sources[0].name = "--json"; })},
      {{"snap", "--input-size", "2x2", "frames.raw"},
       With(Snap(),
            [](Arguments& a) {
              a.sources[0].name = "frames.raw";
              // --input-size comes before the file name here, yet it must still reach that source.
              a.sources[0].inputSize = PictureSize{2, 2};
            })},
      {{"snap", "movie.mkv", "--at", "50:00"},
       With(Snap(),
            [](Arguments& a) {
              a.sources[0].name = "movie.mkv";
              // 50:00 is 3000 s, or 30,000,000,000 units, which does not fit in 32 bits, so this
              // case would expose a time narrowed on its way through the parser.
              a.at = StreamTime::At(30'000'000'000);
            })},
      {{"series", "--start", "1", "--every", "400ms", "--count", "5"}, Series(10'000'000, 4'000'000, 5)},
      {{"series", "movie.mkv", "--count", "3", "--every", "2s", "--start", "0", "-o", "s-{ms}.png", "--size",
        "64x48"},
       With(Series(0, 20'000'000, 3),
            [](Arguments& a) {
              a.sources[0].name = "movie.mkv";
              // {ms} gives each picture its own name. The next case writes to plain "one.bmp",
              // which is accepted because --count is 1; the same kind of name is refused for two
              // pictures.
              a.output = "s-{ms}.png";
              a.size = PictureSize{64, 48};
            })},
      {{"series", "--start", "0", "--every", "1", "--count", "1", "-o", "one.bmp"},
       With(Series(0, 10'000'000, 1), [](Arguments& a) { a.output = "one.bmp"; })},
      {{"snap", "--at", "50%", "--quality", "75", "-o", "a.jpg", "--json", "--no-clobber"},
       With(Snap(),
            [](Arguments& a) {
              // A share is held in millionths of the whole, so 50% is 500,000.
              a.at = StreamTime{StreamTime::Kind::Share, 500'000};
              a.quality = 75;
              a.output = "a.jpg";
              a.json = true;
              a.noClobber = true;
            })},
      {{"snap", "--at", "-0:05", "-o", "-", "-y"},
       With(Snap(),
            [](Arguments& a) {
              // The minus sign is carried by the kind and the value stays positive: 5 s before the
              // end is 50,000,000. The word after --at must also be taken as its value although it
              // begins with a dash.
              a.at = StreamTime{StreamTime::Kind::BeforeEnd, 50'000'000};
              a.output = "-";
              // The standard output has no file name to give a format, so png is filled in when
              // --format is left out. The -y leaves no trace in the expected value because
              // overwriting is already the default.
              a.format = "png";
            })},
      {{"snap", "--frame", "12", "-o", "-", "--format", "jpeg"},
       With(Snap(),
            [](Arguments& a) {
              // A frame position holds the frame number itself, not a time, so 12 is not scaled.
              a.at = StreamTime{StreamTime::Kind::Frame, 12};
              a.output = "-";
              a.format = "jpeg";
            })},
      {{"snap", "a.mkv", "dir/b.mkv", "--at", "10", "-o", "{name}-{ms}.png", "-n"},
       With(Snap(),
            [](Arguments& a) {
              a.sources = {{"a.mkv"}, {"dir/b.mkv"}};
              a.at = StreamTime::At(100'000'000);
              // With several inputs the pattern has to contain {name}; {ms} alone would be
              // refused.
              a.output = "{name}-{ms}.png";
              a.noClobber = true;
            })},
      {{"snap", "a.yuv", "--input-size", "4x2", "b.yuv"},
       With(Snap(),
            [](Arguments& a) {
              // A single --input-size describes every raw input, including b.yuv, which is named
              // after it.
              a.sources = {{"a.yuv", PictureSize{4, 2}}, {"b.yuv", PictureSize{4, 2}}};
              // Without -o, the default pattern depends on the number of inputs, since the one for
              // several has to keep their pictures apart.
              a.output = kDefaultSnapOutputOfInputs;
            })},
      {{"sheet", "movie.mkv"},
       With(Plain(Command::Sheet),
            [](Arguments& a) {
              a.sources = {{"movie.mkv"}};
              // The sheet defaults are written out as values here, so changing the grid of 4x4,
              // the width of 1280 or the output name means changing these cases too.
              a.grid = {4, 4};
              a.sheetWidth = 1280;
              a.output = "{name}-sheet.jpg";
            })},
      {{"sheet", "a.mkv", "b.mkv", "--grid", "6x5", "--width=1920", "-o", "s/{name}.png", "-n", "--json"},
       With(Plain(Command::Sheet),
            [](Arguments& a) {
              a.sources = {{"a.mkv"}, {"b.mkv"}};
              a.grid = {6, 5};
              a.sheetWidth = 1920;
              a.output = "s/{name}.png";
              a.noClobber = true;
              a.json = true;
            })},
      {{"sheet", "-o", "-", "--format", "webp", "--quality", "60"},
       With(Plain(Command::Sheet),
            [](Arguments& a) {
              a.grid = {4, 4};
              a.sheetWidth = 1280;
              a.output = "-";
              // --format is accepted because the output is "-"; for a snap written to a named file
              // it is refused.
              a.format = "webp";
              a.quality = 60;
            })},
      {{"series", "--count", "4", "--spread", "--json"},
       With(Series(0, 0, 4),
            [](Arguments& a) {
              // A spread series takes its positions from the whole stream, so start and every stay
              // 0. Giving --every along with --spread is refused.
              a.spread = true;
              a.json = true;
            })},
      {{"series", "--frame", "30", "--every", "1", "--count", "2", "x.mkv", "y.mkv"},
       With(Series(0, 10'000'000, 2),
            [](Arguments& a) {
              // The first picture is placed by frame number while the interval stays a time, 1 s
              // here.
              a.start = StreamTime{StreamTime::Kind::Frame, 30};
              a.sources = {{"x.mkv"}, {"y.mkv"}};
              a.output = kDefaultSeriesOutputOfInputs;
            })},
      {{"series", "--start", "-5", "--every", "1", "--count", "2"},
       With(Series(0, 10'000'000, 2),
            [](Arguments& a) {
              // The value "-5" must be read as 5 s before the end, not as an unknown option.
              a.start = StreamTime{StreamTime::Kind::BeforeEnd, 50'000'000};
            })},
      // The viewing switches hold for every input.
      {{"snap", "a.mkv", "--size", "x240", "--no-autorotate", "b.mkv", "--deinterlace", "on",
        "--tonemap=off"},
       With(Snap(),
            [](Arguments& a) {
              a.sources = {{"a.mkv"}, {"b.mkv"}};
              // The three values are autorotate, deinterlace and tonemap. The switches stand
              // before, between and after the input names, yet both sources must get all of them.
              for (SourceArguments& source : a.sources) source.view = {false, Deinterlace::On, false};
              // A side of 0 means it was not given: "x240" sets the height alone, and "100x" in a
              // sprites case below sets the width alone.
              a.size = PictureSize{0, 240};
              a.output = kDefaultSnapOutputOfInputs;
            })},
      {{"info", "--deinterlace=off", "movie.mkv"},
       With(Plain(Command::Info),
            [](Arguments& a) {
              a.sources[0].name = "movie.mkv";
              // info takes the viewing switches as well, although it has no picture options such
              // as --quality.
              a.sources[0].view.deinterlace = Deinterlace::Off;
            })},
      {{"sprites"}, Sprites()},
      {{"sprites", "a.mkv", "--every", "2.5", "--tile", "120x68", "--grid", "5X4", "--format", "png", "-o",
        "web/t.VTT", "--json"},
       With(Sprites(),
            [](Arguments& a) {
              a.sources = {{"a.mkv"}};
              // 2.5 s is 2500 whole milliseconds, as sprites require; an interval of 0.0005 s is
              // refused.
              a.every = 25'000'000;
              a.size = PictureSize{120, 68};
              // The grid is typed "5X4", so a capital X must separate the numbers as well.
              a.grid = PictureSize{5, 4};
              // Sprites accept --format together with a named output, because -o names the index
              // and so cannot tell the format of the sheets.
              a.format = "png";
              // The .vtt ending is matched without regard to case, and the name is kept as typed.
              a.output = "web/t.VTT";
              a.json = true;
            })},
      {{"sprites", "a.mkv", "b.mkv", "--tile", "100x"},
       With(Sprites(),
            [](Arguments& a) {
              a.sources = {{"a.mkv"}, {"b.mkv"}};
              a.size = PictureSize{100, 0};
              a.output = kDefaultSpritesOutputOfInputs;
            })},
      {{"info"}, Plain(Command::Info)},
      {{"info", "--json"}, With(Plain(Command::Info), [](Arguments& a) { a.json = true; })},
      {{"info", "movie.mkv"},
       With(Plain(Command::Info), [](Arguments& a) { a.sources[0].name = "movie.mkv"; })},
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
  // Runs the table in order. The fatal assertion below leaves the whole test, so cases after a
  // line that is wrongly refused are not reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ParseResult result = ParseArguments(c.args);
    // Must stay fatal, since the comparison below dereferences the optional. On failure it prints
    // the parser's own message.
    ASSERT_TRUE(result.arguments.has_value()) << result.error;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.error.empty());
    // A mismatch prints no field values, so the trace is what tells which command line failed.
    EXPECT_TRUE(*result.arguments == c.expected);
  }
}

// Each refused line is matched to its exact message, so rewording an error in the parser means
// editing this table. Several cases sit just past a limit: 400x300 makes 120,000 pictures where
// 100,000 are allowed, 16385 is one pixel over the widest sheet, and 641 is odd where YUY2 needs
// an even width.
TEST(CliArguments, RefusedCommandLinesSayWhyInOneLine) {
  // Some cases rest on two inputs clashing: "one/clip.mkv" and "two/clip.mp4" differ in folder and
  // extension, but {name} would be "clip" for both, so their pictures would get the same names.
  const struct {
    Args args;
    const char* error;
    // True where the words themselves do not fit the command, such as an unknown option or a
    // missing value. The messages that begin with "bad" concern a value of a known option; they
    // say what is allowed and expect false.
    bool showUsage;
  } cases[] = {
      {{}, "no command given", true},
      {{"snapshot"}, "unknown command 'snapshot'", true},
      {{"snap", "--frobnicate"}, "unknown option '--frobnicate'", true},
      {{"snap", "-x"}, "unknown option '-x'", true},
      {{"snap", "--every", "1"}, "'--every' is not an option of 'snap'", true},
      {{"info", "--at", "1"}, "'--at' is not an option of 'info'", true},
      {{"register", "--uyvy"}, "'--uyvy' is not an option of 'register'", true},
      {{"info", "a.yuv", "b.yuv"}, "unexpected argument 'b.yuv'", true},
      {{"sheet", "", "-o", "{name}.jpg"}, "an empty name is not a source: give a video file or pattern", false},
      {{"snap", "a.mkv", ""}, "an empty name is not a source: give a video file or pattern", false},
      {{"filters", "all"}, "unexpected argument 'all'", true},
      {{"snap", "--at"}, "'--at' needs a value", true},
      {{"snap", "--at", "1", "--at", "2"}, "'--at' is given twice", true},
      {{"snap", "--uyvy=yes", "--input-size", "2x2", "f"}, "--uyvy takes no value", true},
      {{"snap", "--json=1"}, "--json takes no value", true},
      {{"snap", "--at", "1", "--frame", "3"}, "give --at or --frame, not both", true},
      {{"snap", "-n", "--overwrite"}, "give -n or -y, not both", true},
      {{"info", "--quality", "5"}, "'--quality' is not an option of 'info'", true},
      {{"series", "--format", "png"}, "'--format' is not an option of 'series'", true},
      {{"log"}, "log takes on or off", true},
      {{"log", "maybe"}, "log takes on or off, not 'maybe'", true},
      {{"series", "--start", "0", "--every", "1"},
       "series needs --start (or --frame), --every and --count, or --count and --spread",
       true},
      {{"series", "--frame", "0", "--start", "1", "--every", "1", "--count", "2"},
       "give --start or --frame, not both",
       true},
      {{"series", "--spread"}, "series --spread needs --count", true},
      {{"sheet", "--grid", "0x3"},
       "bad grid '0x3' for --grid (use CxR, columns and rows each 1 or more, e.g. 10x10)",
       false},
      {{"sheet", "--grid", "400x300"}, "a grid of 400x300 is more than 100000 pictures", false},
      {{"sheet", "--width", "16385"},
       "bad width '16385' for --width (a whole number of pixels from 1 to 16384)",
       false},
      {{"sheet", "--size", "320"}, "'--size' is not an option of 'sheet'", true},
      {{"sheet", "a.mkv", "b.mkv", "-o", "sheet.jpg"},
       "with several inputs the output pattern needs {name} (each input's file name), or their pictures "
       "would "
       "overwrite each other",
       false},
      {{"series", "--spread", "--count", "3", "--every", "1"},
       "--spread places the pictures over the whole stream: leave out --start, --frame and --every",
       true},
      {{"snap", "--at", "12,5"},
       "bad time '12,5' for --at (use seconds like 12.5, 1:02.5 or 400ms, a share like 50%, or -5 for 5 s "
       "before the end)",
       false},
      {{"series", "--start", "101%", "--every", "1", "--count", "2"},
       "bad time '101%' for --start (use seconds like 12.5, 1:02.5 or 400ms, a share like 50%, or -5 for 5 s "
       "before the end)",
       false},
      {{"series", "--start", "0", "--every", "-1", "--count", "2"},
       "bad time '-1' for --every (use seconds like 12.5, 1:02.5 or 400ms)",
       false},
      {{"snap", "--frame", "-1"},
       "bad frame number '-1' for --frame (a whole number from 0, the first frame)",
       false},
      {{"snap", "--quality", "0", "-o", "a.jpg"},
       "bad quality '0' for --quality (a whole number from 1 to 100)",
       false},
      {{"snap", "--quality", "101"}, "bad quality '101' for --quality (a whole number from 1 to 100)", false},
      {{"snap", "--format", "png", "-o", "a.png"},
       "--format is for -o - (the standard output): a file's name gives its format",
       false},
      {{"series", "--start", "0", "--every", "1", "--count", "2", "-o", "-"},
       "-o - writes one picture to the standard output: give a series a name pattern",
       false},
      {{"snap", "a.mkv", "b.mkv", "-o", "-"},
       "-o - writes one picture to the standard output: give several inputs a name with {name}",
       false},
      {{"snap", "-o", "-", "--json"}, "--json and -o - would both use the standard output", false},
      {{"snap", "-o", "-", "-n"}, "-n keeps existing files: -o - writes no file", false},
      {{"snap", "a.mkv", "b.mkv", "-o", "{ms}.png"},
       "with several inputs the output pattern needs {name} (each input's file name), or their pictures "
       "would "
       "overwrite each other",
       false},
      {{"series", "a.mkv", "b.mkv", "--spread", "--count", "2", "-o", "s-{index}.png"},
       "with several inputs the output pattern needs {name} (each input's file name), or their pictures "
       "would "
       "overwrite each other",
       false},
      {{"snap", "one/clip.mkv", "two/clip.mp4"},
       "two inputs are named 'clip': {name} would give their pictures the same names",
       false},
      {{"snap", "-o", "shot-{n}.png"},
       "unknown placeholder '{n}' in the output pattern (use {name}, {index}, {ms} or {rt})",
       false},
      {{"series", "--start", "0", "--every", "0", "--count", "2"}, "--every must be longer than 0", false},
      {{"series", "--start", "0", "--every", "1", "--count", "0"},
       "bad count '0' for --count (a whole number from 1 to 100000)",
       false},
      {{"snap", "--size", "320x0"},
       "bad size '320x0' for --size (use WxH, W or xH, each side 1 to 16384, e.g. 320x240)",
       false},
      {{"snap", "f.yuv", "--input-size", "641x480"},
       "bad size '641x480' for --input-size (packed YUY2 frames have an even width)",
       false},
      {{"snap", "f.yuv", "--input-size", "640x480", "--fps", "0"},
       "bad frame rate '0' for --fps (e.g. 25, 29.97 or 30000/1001)",
       false},
      {{"snap", "--mode", "fast"}, "bad mode 'fast' for --mode (next, keep or pool)", false},
      {{"snap", "--deinterlace", "yes"}, "bad choice 'yes' for --deinterlace (auto, on or off)", false},
      {{"info", "--tonemap", "on"}, "bad choice 'on' for --tonemap (auto or off)", false},
      {{"snap", "--no-autorotate=1"}, "--no-autorotate takes no value", true},
      {{"snap", "--input-size", "320", "f.yuv"},
       "bad size '320' for --input-size (use WxH, each side 1 to 16384, e.g. 320x240)",
       false},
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
      {{"sprites", "--every", "0"}, "--every must be longer than 0", false},
      {{"sprites", "--every", "0.0005"},
       "--every must be a whole number of milliseconds for sprites, as WebVTT cue times are",
       false},
      {{"sprites", "--grid", "0x10"},
       "bad grid '0x10' for --grid (use CxR, columns and rows each 1 or more, e.g. 10x10)",
       false},
      {{"sprites", "--grid", "10"},
       "bad grid '10' for --grid (use CxR, columns and rows each 1 or more, e.g. 10x10)",
       false},
      {{"sprites", "--tile", "0x90"},
       "bad size '0x90' for --tile (use WxH, W or xH, each side 1 to 16384, e.g. 320x240)",
       false},
      {{"sprites", "-o", "thumbs.jpg"},
       "-o names the WebVTT index, a .vtt file (its sheets go beside it), not 'thumbs.jpg'",
       false},
      {{"sprites", "-o", "t-{index}.vtt"},
       "the index's name takes no {index}: its sheets are numbered after it (thumbs.vtt, thumbs-1.jpg, ...)",
       false},
      {{"sprites", "a.mkv", "b.mkv", "-o", "t.vtt"},
       "with several inputs the output pattern needs {name} (each input's file name), or their pictures "
       "would overwrite each other",
       false},
      {{"sprites", "-o", "-"}, "sprites write an index and its sheets: give -o a .vtt file", false},
      {{"sprites", "-n"}, "'-n' is not an option of 'sprites'", true},
      {{"sprites", "--count", "3"}, "'--count' is not an option of 'sprites'", true},
      {{"series", "--start", "0", "--every", "1", "--count", "2", "-o", "{n}.bmp"},
       "unknown placeholder '{n}' in the output pattern (use {name}, {index}, {ms} or {rt})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ParseResult result = ParseArguments(c.args);
    // The checks in this loop are not fatal, so one wrong case does not hide the others; none of
    // them reads the missing arguments.
    EXPECT_FALSE(result.arguments.has_value());
    EXPECT_EQ(result.error, c.error);
    // Messages quote the user's words and are meant to be shown as a single line, so no line break
    // may slip in.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    EXPECT_EQ(result.showUsage, c.showUsage);
    // Every refusal gives exit code 2, whether or not the usage is shown.
    EXPECT_EQ(result.exitCode, 2);
  }
}

// Follows an input from its words to the options a source is opened with. The cases cover the
// pattern, raw frames with and without the optional switches, and a video file with viewing
// switches.
TEST(CliArguments, EachInputOpensAsTheSourceItsWordsDescribe) {
  const struct {
    Args args;
    // Parts a case leaves out take the defaults of SourceOptions and RawLayout. Raw frames without
    // --fps are expected at 30/1, and "25/2" must stay the fraction {25, 2}.
    sources::SourceOptions expected;
  } cases[] = {
      {{"snap"}, {}},
      {{"snap", "in.yuv", "--input-size", "6x4", "--fps", "25/2", "--uyvy"},
       {"in.yuv", sources::RawLayout{6, 4, {25, 2}, sources::PackedOrder::Uyvy}}},
      {{"snap", "in.yuv", "--input-size", "6x4"}, {"in.yuv", sources::RawLayout{6, 4, {30, 1}}}},
      {{"snap", "in.mp4", "--no-autorotate", "--deinterlace", "on"},
       {"in.mp4", std::nullopt, {false, sources::Deinterlace::On, true}}},
  };
  for (const auto& c : cases) {
    ParseResult result = ParseArguments(c.args);
    // Fatal, because the next line reads the source out of the optional.
    ASSERT_TRUE(result.arguments) << result.error;
    const sources::SourceOptions options = result.arguments->sources.front().ToSourceOptions();
    // A bare "snap" has no second word to name the case, so it is traced as "pattern".
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "pattern");
    EXPECT_EQ(options.name, c.expected.name);
    // Fatal as well: once both sides agree, testing options.raw alone is enough to dereference
    // both layouts below.
    ASSERT_EQ(options.raw.has_value(), c.expected.raw.has_value());
    if (options.raw) {
      EXPECT_EQ(options.raw->width, c.expected.raw->width);
      EXPECT_EQ(options.raw->height, c.expected.raw->height);
      EXPECT_EQ(options.raw->rate.numerator, c.expected.raw->rate.numerator);
      EXPECT_EQ(options.raw->rate.denominator, c.expected.raw->rate.denominator);
      // The second raw case gives no --uyvy, so this compares the converted order with RawLayout's
      // own default.
      EXPECT_EQ(options.raw->order, c.expected.raw->order);
    }
    // Compared for raw and pattern sources too, so switches that were not given must come out as
    // the default view.
    EXPECT_EQ(options.view, c.expected.view);
  }
}

// Looks for each word in the usage text. The list is kept by hand, so a new command or option is
// checked here once its word is added.
TEST(CliArguments, UsageNamesEveryCommandAndOption) {
  const std::string usage = UsageText();
  // Besides commands and options, the list holds the output placeholders and sample values such as
  // "50%" and "-5", so the help has to show those ways of writing a time too.
  for (const char* word :
       {"snap",         "series",   "info",      "register", "unregister",   "filters", "log on|off",
        "--at",         "--size",   "--mode",    "-o",       "--start",      "--every", "--count",
        "--input-size", "--fps",    "--uyvy",    "{index}",  "{ms}",         "{rt}",    "{name}",
        "--frame",      "--spread", "--quality", "--format", "--no-clobber", "--json",  "50%",
        "-5",           "sprites",  "--tile",    "--grid",   ".vtt",         "sheet",   "--width"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace znsshot::cli
