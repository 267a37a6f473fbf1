// cli_values_test.cpp: times, sizes, frame rates and series names as a user writes them.
#include <gtest/gtest.h>

#include "host/cli/series_names.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"

namespace znsshot::cli {
namespace {

// Results are whole units of 100 ns, which allows seven decimals in seconds and four in
// milliseconds. With colons the fields add up: "1:00:02.5" is 3600 + 2.5 seconds, so
// 36'025'000'000 units.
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

// A field after a colon needs exactly two digits and a value below 60, hence "1:2", "1:002" and
// "1:60". Digits finer than one unit are refused, not rounded. The last row guards against
// wraparound: 153722867281 minutes in units, cut to 64 bits, would come out as 52'241'920, a
// believable 5.2 seconds.
TEST(TimeText, RefusesMalformedOrOutOfRangeTimes) {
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

// Minutes are written even when zero, hours only when there are some, and trailing zeros of the
// fraction are dropped.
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
    // Negative times can be formatted but ParseTime refuses a sign, so the way back is checked
    // only from zero up.
    if (c.units >= 0) {
      EXPECT_EQ(ParseTime(FormatTime(c.units)), c.units) << c.text;
    }
  }
}

// Both limits are inclusive and hold for each side: 1 and 16384 pass, 0 and 16385 do not. The
// 20-digit width must be refused as out of range instead of wrapping to something small.
TEST(ValueText, Sizes) {
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ParseSize("320x240"), (PictureSize{320, 240}));
  EXPECT_EQ(ParseSize("1X1"), (PictureSize{1, 1}));
  EXPECT_EQ(ParseSize("16384x16384"), (PictureSize{16384, 16384}));
  for (const char* text : {"", "320", "x240", "320x", "0x240", "320x0", "-320x240", "320x-240", "16385x1",
                           "320x240x2", "320 x240", "3.5x2", "99999999999999999999x1"}) {
    EXPECT_EQ(ParseSize(text), std::nullopt) << '"' << text << '"';
  }
}

// Decimals become an exact fraction without reduction to a nearby standard rate: "29.97" is
// 2997/100, not 30000/1001. The upper limit applies to the value of the fraction, so "2001/2",
// which is 1000.5, fails although 1000 passes.
TEST(ValueText, FrameRatesAndCounts) {
  EXPECT_EQ(ParseFrameRate("25"), (FrameRate{25, 1}));
  EXPECT_EQ(ParseFrameRate("29.97"), (FrameRate{2997, 100}));
  EXPECT_EQ(ParseFrameRate("30000/1001"), (FrameRate{30000, 1001}));
  EXPECT_EQ(ParseFrameRate("1000"), (FrameRate{1000, 1}));
  for (const char* text :
       {"", "0", "0/1", "1/0", "1001", "2001/2", "-30", "30.", ".5", "30/", "/2", "fast", "29.9700001"}) {
    EXPECT_EQ(ParseFrameRate(text), std::nullopt) << '"' << text << '"';
  }
  EXPECT_EQ(ParseCount("1"), 1);
  EXPECT_EQ(ParseCount("100000"), 100000);
  for (const char* text : {"", "0", "-1", "100001", "1.5", "five"}) {
    EXPECT_EQ(ParseCount(text), std::nullopt) << '"' << text << '"';
  }
}

// {index} is padded to the number of digits in count: 7 of 100 gives 007, 3 of 5 gives 3. {ms}
// drops the rest of a millisecond, so 125'009'999 units give 12500, and {rt} is the time in units
// unchanged.
TEST(SeriesNames, ExpandsEveryPlaceholder) {
  const struct {
    const char* pattern;
    int32_t index;
    int32_t count;
    int64_t catchTime;
    const char* name;
  } cases[] = {
      {"shot-{index}.bmp", 7, 100, 0, "shot-007.bmp"},
      {"shot-{index}.bmp", 100, 100, 0, "shot-100.bmp"},
      {"shot-{index}.bmp", 3, 5, 0, "shot-3.bmp"},
      {"at-{ms}.png", 1, 1, 125'009'999, "at-12500.png"},
      {"{rt}", 1, 2, 333'333, "333333"},
      {"{index}_{ms}_{rt}.bmp", 2, 10, 10'000, "02_1_10000.bmp"},
      {"fixed.bmp", 1, 1, 5, "fixed.bmp"},
  };
  for (const auto& c : cases) {
    // The interval of 10'000 units is 1 ms, the shortest at which {ms} tells neighbouring pictures
    // apart. "fixed.bmp" passes because its count is 1.
    EXPECT_EQ(CheckSeriesPattern(c.pattern, c.count, 10'000), std::nullopt) << c.pattern;
    EXPECT_EQ(SeriesFileName(c.pattern, c.index, c.count, c.catchTime), c.name) << c.pattern;
  }
}

// With more than one picture the name has to vary. At 9'999 units, just under 1 ms, two pictures
// could share an {ms} value. An unknown placeholder is refused even for a single picture.
TEST(SeriesNames, RefusesPatternsThatCannotNameTheSeries) {
  const struct {
    const char* pattern;
    int32_t count;
    int64_t every;
    const char* error;
  } cases[] = {
      {"shot.bmp", 2, 10'000'000, "the output pattern names every picture the same"},
      {"shot-{ms}.bmp", 2, 9'999, "the output pattern names every picture the same"},
      {"shot-{frame}.bmp", 1, 1, "unknown placeholder '{frame}'"},
      {"shot-{index.bmp", 2, 1, "a '{' without its '}'"},
      {"shot-index}.bmp", 2, 1, "a '}' without its '{'"},
      {"shot-{}.bmp", 2, 1, "unknown placeholder '{}'"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> error = CheckSeriesPattern(c.pattern, c.count, c.every);
    ASSERT_TRUE(error.has_value()) << c.pattern;
    // rfind with position 0 tests for a prefix, since a message may go on with advice that this
    // table leaves out.
    EXPECT_EQ(error->rfind(c.error, 0), 0u) << *error;
  }
  EXPECT_EQ(CheckSeriesPattern("shot-{ms}.bmp", 2, 10'000), std::nullopt);
}

}  // namespace
}  // namespace znsshot::cli
