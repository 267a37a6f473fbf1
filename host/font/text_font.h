// text_font.h: a 5 x 7 bitmap font of the printable ASCII characters and the times sign, built in so
// that text drawn into pictures needs no font file of the system's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace znsshot::font {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr char32_t kTimesSign = U'\u00D7';
constexpr char32_t kReplacement = U'\uFFFD';

struct Glyph {
  uint8_t rows[kGlyphHeight];  // top row first; the high bit of five is the leftmost column
  // Whether pixel (column, row) is set; row 0 is the top; false outside the glyph.
  bool Pixel(int column, int row) const;
};

bool HasGlyph(char32_t character);
// The glyph of character; a hollow box for a character the font lacks.
const Glyph& GlyphOf(char32_t character);

// The characters of UTF-8 text; each byte of a malformed sequence is kReplacement.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace znsshot::font
