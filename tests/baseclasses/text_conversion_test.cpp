// text_conversion_test.cpp: wide and narrow text for the registry and resource calls.
#include "baseclasses/text_conversion.h"

#include <gtest/gtest.h>

namespace {

// Checks NarrowText and WideText against fixed pairs of strings. ASCII and empty text are
// converted both ways on every platform; outside Windows, longer UTF-8 sequences and malformed
// input are covered as well.
TEST(TextConversionTest, AsciiPassesUnchangedBothWays) {
  EXPECT_EQ(NarrowText(L"Probe Object Filter"), "Probe Object Filter");
  EXPECT_EQ(WideText("Probe Object Filter"), L"Probe Object Filter");
  EXPECT_EQ(NarrowText(L""), "");
  EXPECT_EQ(WideText(""), L"");
}

#ifndef _WIN32
// Elsewhere narrow text is UTF-8, in sequences of every length.
TEST(TextConversionTest, NarrowTextIsUtf8) {
  // As an example, U+20AC splits into the bits 0010, 000010 and 101100, which gives the bytes e2
  // 82 ac.
  const struct {
    const wchar_t* wide;
    const char* narrow;
  } cases[] = {
      {L"\u00e9", "\xc3\xa9"},
      {L"\u20ac", "\xe2\x82\xac"},
      {L"\U0001F600", "\xf0\x9f\x98\x80"},
      {L"a\u00e9\u20ac\U0001F600z", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NarrowText(c.wide), c.narrow) << c.narrow;
    EXPECT_EQ(WideText(c.narrow), c.wide) << c.narrow;
  }
}

// A broken sequence gives one U+FFFD, not one per byte: in e2 82 z the two bytes become a single
// replacement, and the z that cut them short is still read.
TEST(TextConversionTest, MalformedUtf8BecomesReplacementCharacters) {
  const struct {
    const char* what;
    const char* narrow;
    const wchar_t* wide;
  } cases[] = {
      {"lone continuation byte", "a\x80z", L"a\uFFFDz"},
      {"sequence cut short", "a\xe2\x82z", L"a\uFFFDz"},
      {"sequence cut by the end", "a\xe2\x82", L"a\uFFFD"},
      {"invalid lead byte", "a\xffz", L"a\uFFFDz"},
      {"beyond the last code point", "\xf4\x90\x80\x80", L"\uFFFD"},
      {"overlong form of zero", "a\xc0\x80z", L"a\uFFFDz"},
      {"surrogate", "\xed\xa0\x80", L"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(WideText(c.narrow), c.wide) << c.what;
}
#endif

}  // namespace
