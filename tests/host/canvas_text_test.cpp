// canvas_text_test.cpp: the built-in font's characters, UTF-8 text read into them, and labels drawn
// on a canvas: each glyph where it belongs, on a darkened box, clipped and fitted.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/font/text_font.h"
#include "host/image/canvas_text.h"

namespace znsshot::image {
namespace {

// Copies the rows into a vector, whose equality and ordering let std::set and EXPECT_EQ tell glyph
// shapes apart.
std::vector<int> Bits(const font::Glyph& glyph) {
  return std::vector<int>(std::begin(glyph.rows), std::end(glyph.rows));
}

TEST(TextFont, EveryCharacterHasAGlyphOfItsOwnAndOthersTheBox) {
  std::set<std::vector<int>> seen;
  std::u32string characters;
  for (char32_t c = U' '; c <= U'~'; ++c) characters += c;
  characters += font::kTimesSign;
  for (char32_t c : characters) {
    EXPECT_TRUE(font::HasGlyph(c));
    // The insert fails if an earlier character has the same rows, so each of the 96 characters
    // (space to '~', then the times sign) needs its own shape.
    EXPECT_TRUE(seen.insert(Bits(font::GlyphOf(c))).second) << "character " << static_cast<int>(c);
  }
  const auto box = Bits(font::GlyphOf(U'\u00E9'));
  EXPECT_FALSE(seen.contains(box)) << "the box looks like a character";
  // 0x7F sits just past '~', so it checks the upper end of the range.
  for (char32_t c : {U'\t', U'\u00E9', U'\u4E2D', font::kReplacement, char32_t{0x7F}}) {
    EXPECT_FALSE(font::HasGlyph(c));
    EXPECT_EQ(Bits(font::GlyphOf(c)), box);
  }
}

TEST(TextFont, ReadsUtf8AndMarksEachByteOfAMalformedSequence) {
  constexpr char32_t R = font::kReplacement;
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: "\xC3a" would be read as one escape, not as a byte and a letter.
  const struct {
    const char* name;
    std::string text;
    std::u32string characters;
  } cases[] = {
      {"ascii", "a-1:2", U"a-1:2"},
      {"two, three and four bytes",
       "1920\xC3\x97"
       "1080 \xE4\xB8\xAD\xF0\x9F\x8E\xAC",
       U"1920\u00D71080 \u4E2D\U0001F3AC"},
      {"a lone continuation", "a\x80z", {U'a', R, U'z'}},
      {"a sequence cut short", "a\xE4\xB8", {U'a', R, R}},
      {"a sequence broken by a new one",
       "\xC3"
       "a",
       {R, U'a'}},
      {"an overlong slash", "\xC0\xAF", {R, R}},
      {"a surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past the last code point", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"no lead byte at all", "\xFF", {R}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(font::DecodeUtf8(c.text), c.characters) << c.name;
  }
}

// The darkened box is expected at a quarter of this: 200, 160, 120 become 50, 40, 30.
constexpr Colour kBright{200, 160, 120};

bool Same(Colour a, Colour b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

TEST(CanvasText, DrawsEachGlyphOnADarkenedBoxAndTouchesNothingElse) {
  constexpr int kScale = 2;
  constexpr LONG kX = 3, kY = 4;
  const std::string text = "0:1\xC3\x97q";  // the times sign among them
  const std::u32string characters = font::DecodeUtf8(text);
  // The label is 62 pixels wide and starts at x = 3, so its last columns fall outside the 60 pixel
  // canvas and the right edge clips it.
  PictureCanvas canvas(60, 30, kBright);
  DrawLabel(canvas, kX, kY, text, kScale);
  const LabelSize size = MeasureLabel(text, kScale);
  // Five characters, though six bytes, take six columns each, plus one border column: 31 columns
  // at scale 2 are 62 pixels.
  EXPECT_EQ(size.width, (5 * 6 + 1) * kScale);
  EXPECT_EQ(size.height, 9 * kScale);
  for (LONG y = 0; y < canvas.Height(); ++y) {
    for (LONG x = 0; x < canvas.Width(); ++x) {
      const Colour pixel = canvas.PixelAt(x, y);
      const bool inBox = x >= kX && y >= kY && x < kX + size.width && y < kY + size.height;
      if (!inBox) {
        ASSERT_TRUE(Same(pixel, kBright)) << x << ", " << y;
        continue;
      }
      // Font pixel (column, row) of the label's text, the border being column and row 0.
      const LONG column = (x - kX) / kScale - 1, row = (y - kY) / kScale - 1;
      const size_t character = static_cast<size_t>(std::max<LONG>(column, 0) / 6);
      // The border gives column -1, which must not be read as part of character 0. At x = 17 the
      // column is 14 / 2 - 1 = 6, the first column of character 1.
      const bool ink =
          column >= 0 && character < characters.size() &&
          font::GlyphOf(characters[character]).Pixel(static_cast<int>(column % 6), static_cast<int>(row));
      ASSERT_TRUE(Same(pixel, ink ? Colour{235, 235, 235} : Colour{50, 40, 30})) << x << ", " << y;
    }
  }
}

TEST(CanvasText, ALabelOverTheEdgeIsClipped) {
  PictureCanvas canvas(20, 10, kBright);
  DrawLabel(canvas, 12, 5, "00:00:00", 3);
  // At scale 4 one character is 7 * 4 = 28 pixels wide, so this label ends left of x = 0 and must
  // leave the canvas alone.
  DrawLabel(canvas, -40, -20, "W", 4);
  EXPECT_TRUE(Same(canvas.PixelAt(11, 9), kBright));
  EXPECT_TRUE(Same(canvas.PixelAt(12, 5), Colour{50, 40, 30}));
  // (14 - 12) / 3 is 0, so this pixel is still in the label's border and shows the box, not ink.
  EXPECT_TRUE(Same(canvas.PixelAt(14, 9), Colour{50, 40, 30}));
  EXPECT_TRUE(Same(canvas.PixelAt(0, 0), kBright));
}

TEST(CanvasText, FitsTextByCuttingItsMiddle) {
  // A label at scale 1 holds (width - 1) / 6 characters.
  const struct {
    std::string text;
    LONG width;
    std::string fitted;
  } cases[] = {
      {"short.mkv", 9 * 6 + 1, "short.mkv"},
      {"a-rather-long-name.mkv", 13 * 6 + 1, "a-rat...e.mkv"},
      {"\xC3\x97\xC3\x97\xC3\x97\xC3\x97\xC3\x97", 4 * 6 + 1, "\xC3\x97..."},
      {"anything", 2 * 6 + 1, ".."},
      {"anything", 0, ""},
  };
  for (const auto& c : cases) {
    const std::string fitted = FitLabel(c.text, c.width, 1);
    EXPECT_EQ(fitted, c.fitted) << c.text;
    // An empty label may still measure one border column, so a width of 0 is compared as 1.
    EXPECT_LE(MeasureLabel(fitted, 1).width, std::max<LONG>(c.width, 1)) << c.text;
  }
}

}  // namespace
}  // namespace znsshot::image
