// test_pattern.cpp: drawing the test pattern, layer by layer, into packed YUY2.
#include "host/sources/test_pattern.h"

#include <algorithm>
#include <string>

#include "host/font/text_font.h"

namespace znsshot::sources {
namespace {

// Draws a frame of the moving pattern from its number alone. LayoutOf works out the moving parts
// once a frame, ColourAt then gives each pixel the frontmost layer that covers it, and
// DrawPatternFrame packs the pixels in pairs. Nothing is kept between frames, so they can be drawn
// in any order.
struct Yuv {
  uint8_t y, u, v;
};

// 75 % colour bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Yuv kBars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                          {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};
constexpr Yuv kDigitInk = {235, 128, 128};
constexpr Yuv kPlate = {16, 128, 128};
constexpr int32_t kSquareSide = 80;

struct Layout {
  int64_t index;
  int32_t width, height;
  int32_t squareX, squareY;
  Yuv square;
  int32_t plateWidth, plateHeight;
  char digits[kPatternDigits];
};

Layout LayoutOf(int64_t index, int32_t width, int32_t height) {
  Layout layout{index, width, height};
  const int32_t roomX = std::max(1, width - kSquareSide);
  const int32_t roomY = std::max(1, height - kSquareSide);
  // At width 640 the room is 560, so frame 100 has x = 600 % 560 = 40. In a picture no wider than
  // the square the room is 1 and x stays 0.
  layout.squareX = static_cast<int32_t>(index * 6 % roomX);
  layout.squareY = static_cast<int32_t>(index * 11 % roomY);
  layout.square = {static_cast<uint8_t>(200 + index % 36), static_cast<uint8_t>(16 + index * 37 % 225),
                   static_cast<uint8_t>(16 + index * 91 % 225)};
  const int cell = (font::kGlyphWidth + 1) * kPatternDigitScale;
  layout.plateWidth = kPatternDigits * cell + kPatternDigitScale;
  layout.plateHeight = (font::kGlyphHeight + 2) * kPatternDigitScale;
  int64_t rest = index;
  // Filled from the last digit, with leading zeros, as values 0 to 9 and not characters; 123456
  // keeps only 23456.
  for (int i = kPatternDigits - 1; i >= 0; --i, rest /= 10) layout.digits[i] = static_cast<char>(rest % 10);
  return layout;
}

bool InPlate(const Layout& l, int32_t x, int32_t y) {
  return x >= kPatternPlateX && x < kPatternPlateX + l.plateWidth && y >= kPatternPlateY &&
         y < kPatternPlateY + l.plateHeight;
}

bool OnDigit(const Layout& l, int32_t x, int32_t y) {
  const int32_t px = (x - kPatternPlateX - kPatternDigitScale) / kPatternDigitScale;
  const int32_t py = (y - kPatternPlateY - kPatternDigitScale) / kPatternDigitScale;
  // Division rounds toward zero, so without this test the top and left margins would count as font
  // pixel 0.
  if (x < kPatternPlateX + kPatternDigitScale || y < kPatternPlateY + kPatternDigitScale) return false;
  const int32_t digit = px / (font::kGlyphWidth + 1);
  if (digit >= kPatternDigits) return false;
  return font::GlyphOf(U'0' + l.digits[digit]).Pixel(px % (font::kGlyphWidth + 1), py);
}

Yuv ColourAt(const Layout& l, int32_t x, int32_t y) {
  if (InPlate(l, x, y)) return OnDigit(l, x, y) ? kDigitInk : kPlate;
  if (x >= l.squareX && x < l.squareX + kSquareSide && y >= l.squareY && y < l.squareY + kSquareSide) {
    return l.square;
  }
  const int32_t barWidth = std::max(1, l.width / 8);
  // At width 640 a bar is 80 wide: x = 0 shows the second bar from frame 20 on, and the first
  // again at frame 160.
  const Yuv bar = kBars[(x + l.index * 4) / barWidth % 8];
  // Runs from -12 at the top to 11 at the bottom; the clamp below keeps the black bar from going
  // under 16.
  const int ramp = y * 24 / std::max(1, l.height) - 12;
  return {static_cast<uint8_t>(std::clamp(bar.y + ramp, 16, 235)), bar.u, bar.v};
}

}  // namespace

void DrawPatternFrame(int64_t index, int32_t width, int32_t height, uint8_t* yuy2) {
  const Layout layout = LayoutOf(index, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x + 1 < width; x += 2, yuy2 += 4) {
      const Yuv left = ColourAt(layout, x, y);
      const Yuv right = ColourAt(layout, x + 1, y);
      yuy2[0] = left.y;
      yuy2[1] = left.u;  // the pair's chroma is its left pixel's
      yuy2[2] = right.y;
      yuy2[3] = left.v;
    }
  }
}

// Cannot fail, so the error is left alone; the buffer must hold 640 * 2 * 480 = 614400 bytes.
bool TestPatternSource::ReadFrame(int64_t index, uint8_t* buffer, std::string*) {
  DrawPatternFrame(index, kPatternWidth, kPatternHeight, buffer);
  return true;
}

}  // namespace znsshot::sources
