// cli_values_test.cpp: times, sizes, frame rates and series names as a user writes them.
#include <gtest/gtest.h>

#include "host/cli/json_line.h"
#include "host/cli/series_names.h"
#include "host/cli/stream_time.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"

namespace znsshot::cli {
namespace {

// Checks the command line's text readers and writers against tables of literal inputs: times,
// sizes, rates, counts, stream times, file-name patterns and JSON lines. Times are int64 counts of
// 100 ns, 10,000,000 to the second, from parsing through resolving to output, and are compared
// exactly. Parsers answer refused text with an empty optional, while resolving a stream time or
// checking a name pattern also says in words what is wrong. Formatted times are parsed again to
// show that both directions agree. The tests share no state, so their order does not matter.
TEST(TimeText, ParsesEveryFormExactly) {
  const struct {
    const char* text;
    int64_t units;
  } cases[] = {
      {"0", 0},
      {"12", 120'000'000},
      {"12.5", 125'000'000},
      {"0.1", 1'000'000},  // no binary fraction creeps in
      {"0.0000001", 1},
      {"2.9999999", 29'999'999},
      {"1:02.5", 625'000'000},
      {"0:59", 590'000'000},
      {"1:00:02.5", 36'025'000'000},
      {"100:00", 60'000'000'000},  // the first field has no upper bound
      {"12.5s", 125'000'000},
      {"400ms", 4'000'000},
      {"0.0001ms", 1},
      {"1.5ms", 15'000},
      {"922337203685.4775807", 9'223'372'036'854'775'807},  // the largest time there is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTime(c.text), std::optional<int64_t>(c.units)) << c.text;
  }
}

TEST(TimeText, RefusesMalformedOrOutOfRangeTimes) {
  // The numeric edges are one step past what is accepted. "0.00000001" and "0.00001ms" are both a
  // tenth of a unit and are refused rather than rounded. "922337203685.4775808" is one unit above
  // INT64_MAX. "153722867281:00" is 9,223,372,036,860 seconds, which fits an int64 until it is
  // multiplied by 10,000,000. After a colon exactly two digits below 60 are wanted, so "1:2",
  // "1:002" and "1:60" fail.
  for (const char* text : {"",
                           "-1",
                           "+1",
                           " 1",
                           "1 ",
                           "12,5",
                           "1.",
                           ".5",
                           "1..2",
                           "0.00000001",
                           "0.00001ms",
                           "1:60",
                           "1:2",
                           "1:002",
                           "1:00:60",
                           "1:60:00",
                           "1:2:03",
                           "1:00:00:00",
                           ":30",
                           "1:",
                           "abc",
                           "12m",
                           "ms",
                           "s",
                           "1e3",
                           "922337203685.4775808",
                           "99999999999999999999",
                           "153722867281:00"}) {
    EXPECT_EQ(ParseTime(text), std::nullopt) << '"' << text << '"';
  }
}

// Minutes show even when zero, hours appear once there are some, and trailing zeros of the
// fraction are dropped: 36,025,000,000 units are 3602.5 s, written "1:00:02.5".
TEST(TimeText, FormatsCompactlyAndParsesBack) {
  const struct {
    int64_t units;
    const char* text;
  } cases[] = {
      {0, "0:00"},
      {1, "0:00.0000001"},
      {125'000'000, "0:12.5"},
      {625'000'000, "1:02.5"},
      {36'025'000'000, "1:00:02.5"},
      {-5'000'000, "-0:00.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTime(c.units), c.text);
    // Negative times can be written but not read back, because ParseTime refuses a leading minus.
    if (c.units >= 0) {
      EXPECT_EQ(ParseTime(FormatTime(c.units)), c.units) << c.text;
    }
  }
}

// Both sides are required here, each a whole number from 1 to 16384, with either case of the x
// between them. ParsePictureSize is the looser reader that lets one side be left out.
TEST(ValueText, Sizes) {
  EXPECT_EQ(ParseSize("320x240"), (PictureSize{320, 240}));
  EXPECT_EQ(ParseSize("1X1"), (PictureSize{1, 1}));
  EXPECT_EQ(ParseSize("16384x16384"), (PictureSize{16384, 16384}));
  for (const char* text : {"", "320", "x240", "320x", "0x240", "320x0", "-320x240", "320x-240", "16385x1",
                           "320x240x2", "320 x240", "3.5x2", "99999999999999999999x1"}) {
    EXPECT_EQ(ParseSize(text), std::nullopt) << '"' << text << '"';
  }
}

// One side alone follows the display's aspect, rounded to the nearest; both sides are taken as given.
TEST(ValueText, PictureSizes) {
  const struct {
    const char* text;
    // A side of 0 means it was not given. The parser passes that on and ResolvePictureSize fills
    // it in.
    PictureSize asked;
    // The display is 4:3, so "x100" gives 100 * 768 / 576 = 133.3, hence 133 wide, and "1" gives
    // 0.75, hence 1 high.
    PictureSize resolved;  // against a 768x576 display
  } cases[] = {{"320x240", {320, 240}, {320, 240}},
               {"100x500", {100, 500}, {100, 500}},
               {"320", {320, 0}, {320, 240}},
               {"320x", {320, 0}, {320, 240}},
               {"x100", {0, 100}, {133, 100}},
               {"X3", {0, 3}, {4, 3}},
               {"1", {1, 0}, {1, 1}},
               {"16384", {16384, 0}, {16384, 12288}}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParsePictureSize(c.text), c.asked) << c.text;
    EXPECT_EQ(ResolvePictureSize(c.asked, {768, 576}), c.resolved) << c.text;
  }
  // With no size asked for, the picture takes the display's own.
  EXPECT_EQ(ResolvePictureSize(std::nullopt, {768, 576}), (PictureSize{768, 576}));
  // A very wide display's other side stays within the limits.
  EXPECT_EQ(ResolvePictureSize(PictureSize{0, 16384}, {4000, 2}), (PictureSize{16384, 16384}));
  // 10 * 2 / 4000 is 0.005 and would round to no rows at all, so the lower limit of 1 applies. In
  // the line before, 16384 * 4000 / 2 is far above the upper limit and is held at 16384.
  EXPECT_EQ(ResolvePictureSize(PictureSize{10, 0}, {4000, 2}), (PictureSize{10, 1}));
  // "x0" and "0x" are refused although 0 stands for a missing side in the parsed value: a side is
  // left out by writing nothing, not by writing zero.
  for (const char* text : {"", "x", "0", "x0", "0x", "-320", "320x-1", "16385", "x16385", "3.5", "320xx"}) {
    EXPECT_EQ(ParsePictureSize(text), std::nullopt) << '"' << text << '"';
  }
}

// A rate is kept as a fraction so that no decimal is rounded: "29.97" becomes 2997/100. It must be
// above 0 and at most 1000, and the limit holds for the quotient, so "2001/2", which is 1000.5, is
// refused.
TEST(ValueText, FrameRatesAndCounts) {
  EXPECT_EQ(ParseFrameRate("25"), (FrameRate{25, 1}));
  EXPECT_EQ(ParseFrameRate("29.97"), (FrameRate{2997, 100}));
  EXPECT_EQ(ParseFrameRate("30000/1001"), (FrameRate{30000, 1001}));
  EXPECT_EQ(ParseFrameRate("1000"), (FrameRate{1000, 1}));
  for (const char* text :
       {"", "0", "0/1", "1/0", "1001", "2001/2", "-30", "30.", ".5", "30/", "/2", "fast", "29.9700001"}) {
    EXPECT_EQ(ParseFrameRate(text), std::nullopt) << '"' << text << '"';
  }
  // Counts are whole numbers from 1 to 100000, both ends included.
  EXPECT_EQ(ParseCount("1"), 1);
  EXPECT_EQ(ParseCount("100000"), 100000);
  for (const char* text : {"", "0", "-1", "100001", "1.5", "five"}) {
    EXPECT_EQ(ParseCount(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(StreamTimes, EachFormParsesAndNamesItsTime) {
  using Kind = StreamTime::Kind;
  const struct {
    const char* text;
    // A share is held in millionths of the stream, so 50% is 500,000 and the fourth decimal of a
    // percentage is the last that fits. A time before the end is held as a positive distance; the
    // kind carries the minus.
    StreamTime time;
  } cases[] = {
      {"12.5", {Kind::FromStart, 125'000'000}},
      {"1:02", {Kind::FromStart, 620'000'000}},
      {"50%", {Kind::Share, 500'000}},
      {"12.3456%", {Kind::Share, 123'456}},
      {"0%", {Kind::Share, 0}},
      {"100%", {Kind::Share, 1'000'000}},
      {"-5", {Kind::BeforeEnd, 50'000'000}},
      {"-0:05", {Kind::BeforeEnd, 50'000'000}},
      {"-400ms", {Kind::BeforeEnd, 4'000'000}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseStreamTime(c.text), c.time) << c.text;
    // The round trip compares values, not text, since one time has several spellings: "-5" and
    // "-0:05" are both 50,000,000 units before the end.
    EXPECT_EQ(ParseStreamTime(DescribeStreamTime(c.time)), c.time) << DescribeStreamTime(c.time);
  }
  EXPECT_EQ(DescribeStreamTime({Kind::Share, 125'000}), "12.5%");
  EXPECT_EQ(DescribeStreamTime({Kind::BeforeEnd, 50'000'000}), "-0:05");
  EXPECT_EQ(DescribeStreamTime({Kind::Frame, 7}), "frame 7");
  // "1.23456%" has a fifth decimal, finer than a millionth, and is refused rather than rounded.
  for (const char* text : {"", "%", "100.01%", "101%", "-50%", "5%%", "1.23456%", "--5", "-", "+5", "50 %"}) {
    EXPECT_EQ(ParseStreamTime(text), std::nullopt) << '"' << text << '"';
  }
  // Frame numbers start at 0, unlike counts, and reach 1,000,000,000 inclusive.
  EXPECT_EQ(ParseFrameNumber("0"), 0);
  EXPECT_EQ(ParseFrameNumber("1000000000"), 1'000'000'000);
  for (const char* text : {"", "-1", "1000000001", "1.5", "x"})
    EXPECT_EQ(ParseFrameNumber(text), std::nullopt);
}

TEST(StreamTimes, ResolveAgainstTheStreamsLength) {
  using Kind = StreamTime::Kind;
  constexpr int64_t kTen = 100'000'000;  // 10 s
  const struct {
    StreamTime time;
    // A duration of 0 means the length is unknown. A time from the start still resolves then,
    // while a share or a time before the end has nothing to be measured from and fails.
    int64_t duration;
    // A result stays below the duration, so 100% and "0 before the end" give the duration less one
    // unit. Going back by the whole duration gives 0, and one unit more is an error. The half of
    // 9e18 has 4.5e24 as its plain product with 500,000, far beyond an int64, yet must come out
    // exact.
    std::optional<int64_t> resolved;
    const char* error;
  } cases[] = {
      {{Kind::FromStart, 30'000'000}, 0, 30'000'000, ""},
      {{Kind::Share, 500'000}, kTen, 50'000'000, ""},
      {{Kind::Share, 123'456}, kTen, 12'345'600, ""},
      {{Kind::Share, 1}, 3, 0, ""},                    // rounded down
      {{Kind::Share, 1'000'000}, kTen, kTen - 1, ""},  // 100%: the last instant, so the last frame
      {{Kind::Share, 500'000}, 9'000'000'000'000'000'000, 4'500'000'000'000'000'000, ""},  // no overflow
      {{Kind::BeforeEnd, 20'000'000}, kTen, 80'000'000, ""},
      {{Kind::BeforeEnd, 0}, kTen, kTen - 1, ""},
      {{Kind::BeforeEnd, kTen}, kTen, 0, ""},
      {{Kind::BeforeEnd, kTen + 1},
       kTen,
       std::nullopt,
       "time -0:10.0000001 is before the start of the stream (0:10 long)"},
      {{Kind::Share, 500'000}, 0, std::nullopt, "the stream does not say how long it is, so 50% has no time"},
      {{Kind::BeforeEnd, 1},
       0,
       std::nullopt,
       "the stream does not say how long it is, so -0:00.0000001 has no time"},
  };
  for (const auto& c : cases) {
    // Declared anew for each case, so a message left by one failure cannot show up in the next.
    // Success must leave it empty.
    std::string error;
    EXPECT_EQ(ResolveStreamTime(c.time, c.duration, &error), c.resolved) << DescribeStreamTime(c.time);
    EXPECT_EQ(error, c.error);
  }
}

TEST(JsonLine, EscapesTextAndWritesExactSeconds) {
  EXPECT_EQ(JsonLine().Line(), "{}");
  EXPECT_EQ(JsonLine()
                .Text("path", "a \"b\"\\c\n\x01.png")
                .Number("width", 640)
                .Number("neg", -3)
                .Seconds("time", 125'000'000)
                .Seconds("start", 333'333)
                .Seconds("before", -10'000'001)
                .Seconds("zero", 0)
                .Null("end")
                .Bool("audio", false)
                .Bool("video", true)
                .Line(),
            R"({"path":"a \"b\"\\c\u000a\u0001.png","width":640,"neg":-3,"time":12.5,"start":0.0333333,)"
            R"("before":-1.0000001,"zero":0,"end":null,"audio":false,"video":true})");
  // INT64_MIN is the delicate one: its magnitude is one more than INT64_MAX, so the sign cannot be
  // removed by negating the int64.
  EXPECT_EQ(JsonLine().Seconds("max", INT64_MAX).Seconds("min", INT64_MIN).Line(),
            R"({"max":922337203685.4775807,"min":-922337203685.4775808})");
  // UTF-8 stays as it is; any other byte becomes U+FFFD, so the line stays valid.
  const struct {
    // A refused sequence gives one U+FFFD for each of its bytes, so the overlong pair gives two
    // and the surrogate three. The literal "a\xFF" "b" is split because a hex escape takes every
    // hex digit that follows, and would swallow the b.
    const char* text;
    const char* json;
  } texts[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA5\""},
      {"a\xFF" "b", R"("a\ufffdb")"},
      {"\xC3", R"("\ufffd")"},                                // cut short
      {"\xC0\xAF", R"("\ufffd\ufffd")"},                      // overlong
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
  };
  for (const auto& c : texts)
    EXPECT_EQ(JsonLine().Text("t", c.text).Line(), std::string("{\"t\":") + c.json + "}");
}

TEST(ValueText, Qualities) {
  EXPECT_EQ(ParseQuality("1"), 1);
  EXPECT_EQ(ParseQuality("100"), 100);
  for (const char* text : {"", "0", "101", "-5", "50.5", "high"}) {
    EXPECT_EQ(ParseQuality(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(SeriesNames, ExpandsEveryPlaceholder) {
  const struct {
    const char* pattern;
    // The index counts from 1 and is padded with zeros to the number of digits in the count: 7 of
    // 100 is "007", 2 of 10 is "02", 3 of 5 is "3".
    int32_t index;
    int32_t count;
    // In units of 100 ns. {rt} prints it as it is and {ms} divides by 10,000 and rounds down, so
    // 125,009,999 gives 12500.
    int64_t catchTime;
    const char* name;
    const char* input = "clip";
  } cases[] = {
      {"shot-{index}.bmp", 7, 100, 0, "shot-007.bmp"},
      {"shot-{index}.bmp", 100, 100, 0, "shot-100.bmp"},
      {"shot-{index}.bmp", 3, 5, 0, "shot-3.bmp"},
      {"at-{ms}.png", 1, 1, 125'009'999, "at-12500.png"},
      {"{rt}", 1, 2, 333'333, "333333"},
      {"{index}_{ms}_{rt}.bmp", 2, 10, 10'000, "02_1_10000.bmp"},
      {"fixed.bmp", 1, 1, 5, "fixed.bmp"},
      {"{name}-{index}.jpg", 4, 12, 0, "movie.part1-04.jpg", "movie.part1"},
      {"out/{name}{name}.png", 1, 1, 0, "out/aa.png", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckSeriesPattern(c.pattern, c.count, 10'000), std::nullopt) << c.pattern;
    EXPECT_EQ(SeriesFileName(c.pattern, c.index, c.count, c.catchTime, c.input), c.name) << c.pattern;
  }
}

TEST(SeriesNames, TheInputNameIsTheFileNameWithoutFolderAndExtension) {
  // Both slashes end a folder name, and only the last extension is removed. A dot that begins the
  // file name starts no extension, so ".hidden" stays whole, and a dot in a folder's name is
  // ignored.
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"clip.mp4", "clip"},           {"videos/clip.mp4", "clip"}, {"C:\\films\\a.b.mkv", "a.b"},
               {"pattern", "pattern"},         {".hidden", ".hidden"},      {"dir.d/noext", "noext"},
               {"/abs/path/x.tar.gz", "x.tar"}};
  for (const auto& c : cases) EXPECT_EQ(InputName(c.path), c.name) << c.path;
}

TEST(SeriesNames, RefusesPatternsThatCannotNameTheSeries) {
  const struct {
    const char* pattern;
    int32_t count;
    // The time between pictures. At 9,999 units two of them can fall in the same millisecond, such
    // as 0 and 9,999, so {ms} alone cannot tell them apart.
    int64_t every;
    const char* error;
    // With several inputs even a single picture from each would collide unless the pattern holds
    // {name}. Within one input {name} is constant, so it does not help a series of two.
    bool severalInputs = false;
  } cases[] = {
      {"shot.bmp", 2, 10'000'000, "the output pattern names every picture the same"},
      {"shot-{ms}.bmp", 2, 9'999, "the output pattern names every picture the same"},
      {"shot-{frame}.bmp", 1, 1, "unknown placeholder '{frame}'"},
      {"shot-{index.bmp", 2, 1, "a '{' without its '}'"},
      {"shot-index}.bmp", 2, 1, "a '}' without its '{'"},
      {"shot-{}.bmp", 2, 1, "unknown placeholder '{}'"},
      {"{name}.bmp", 2, 10'000'000, "the output pattern names every picture the same"},
      {"shot-{index}.bmp", 1, 1, "with several inputs the output pattern needs {name}", true},
  };
  for (const auto& c : cases) {
    std::optional<std::string> error = CheckSeriesPattern(c.pattern, c.count, c.every, c.severalInputs);
    // Must stop the test, since the next line dereferences the optional.
    ASSERT_TRUE(error.has_value()) << c.pattern;
    // rfind from position 0 looks only at the start, so a message may go on after the expected
    // words.
    EXPECT_EQ(error->rfind(c.error, 0), 0u) << *error;
  }
  // 10,000 units are exactly one millisecond, the smallest spacing at which neighbouring pictures
  // differ in {ms}.
  EXPECT_EQ(CheckSeriesPattern("shot-{ms}.bmp", 2, 10'000), std::nullopt);
}

}  // namespace
}  // namespace znsshot::cli
