// canvas_text.cpp: glyphs one cell of kGlyphWidth + 1 font pixels apart, the box darkened first.
#include "host/image/canvas_text.h"

#include <algorithm>

#include "host/font/text_font.h"

namespace znsshot::image {
namespace {

// Measures, draws and shortens labels by counting characters rather than bytes, so each entry
// point decodes its UTF-8 first. WidthOf gives the box width both to MeasureLabel and to the box
// DrawLabel darkens, so the two agree for the same text and scale. FitLabel solves that formula
// for the number of characters, so a change to cell or border has to be made in both.
constexpr int kCell = font::kGlyphWidth + 1;
constexpr Colour kInk{235, 235, 235};

LONG WidthOf(size_t characters, int scale) {
  return static_cast<LONG>(characters * kCell + 1) * scale;  // the cells, less a gap, plus the border
}

// UTF-8 text of characters as they were given.
std::string Encode(const std::u32string& characters) {
  std::string text;
  for (char32_t c : characters) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 becomes the bytes C3 A9.
      text += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      text += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      text += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
               static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return text;
}

}  // namespace

LabelSize MeasureLabel(std::string_view text, int scale) {
  return {WidthOf(font::DecodeUtf8(text).size(), scale), (font::kGlyphHeight + 2) * scale};
}

void DrawLabel(PictureCanvas& canvas, LONG x, LONG y, std::string_view text, int scale) {
  const std::u32string characters = font::DecodeUtf8(text);
  canvas.DarkenRectangle(x, y, WidthOf(characters.size(), scale), (font::kGlyphHeight + 2) * scale);
  for (size_t i = 0; i < characters.size(); ++i) {
    const font::Glyph& glyph = font::GlyphOf(characters[i]);
    // The 1 skips the left border, as 1 + row skips the top one.
    const LONG left = x + static_cast<LONG>(1 + i * kCell) * scale;
    for (int row = 0; row < font::kGlyphHeight; ++row) {
      for (int column = 0; column < font::kGlyphWidth; ++column) {
        if (glyph.Pixel(column, row)) {
          canvas.FillRectangle(left + column * scale, y + (1 + row) * scale, scale, scale, kInk);
        }
      }
    }
  }
}

std::string FitLabel(std::string_view text, LONG width, int scale) {
  std::u32string characters = font::DecodeUtf8(text);
  // Too narrow a width, or a scale that cannot be divided by, leaves no room.
  const LONG room = scale > 0 ? (width / scale - 1) / kCell : 0;
  if (static_cast<LONG>(characters.size()) <= room) return std::string(text);
  // With no space for a character beside the dots, only dots are returned, as many as fit.
  if (room <= 3) return std::string(static_cast<size_t>(std::max<LONG>(room, 0)), '.');
  // The start gets the odd character: room for 10 keeps 7, 4 from the start and 3 from the end.
  const size_t kept = static_cast<size_t>(room - 3), head = (kept + 1) / 2, tail = kept - head;
  return Encode(characters.substr(0, head)) + "..." + Encode(characters.substr(characters.size() - tail));
}

}  // namespace znsshot::image
