// test_pattern.h: the built-in moving test pattern, a pure function of the frame number.
#pragma once

#include <cstdint>

#include "host/sources/indexed_source.h"

namespace znsshot::sources {

constexpr int32_t kPatternWidth = 640;
constexpr int32_t kPatternHeight = 480;
constexpr FrameRate kPatternRate{30, 1};
constexpr int64_t kPatternFrameCount = 300;  // 10 s
constexpr int kPatternDigits = 5;            // frame numbers up to 99999 stay distinct

// Where the frame number is drawn: a black plate at the top left, digits kPatternDigitScale
// pixels to a font pixel, white.
constexpr int kPatternDigitScale = 8;
constexpr int kPatternPlateX = 16;
constexpr int kPatternPlateY = 16;

// Draws frame `index` (any index >= 0) of a width x height pattern (width even) in YUY2: colour
// bars that scroll 4 pixels a frame, a vertical luma ramp, a square whose place and colour change
// every frame, and the frame number. Needs width * 2 * height bytes.
void DrawPatternFrame(int64_t index, int32_t width, int32_t height, uint8_t* yuy2);

// The pattern as a source: 640 x 480, 30 frames per second, 300 frames.
class TestPatternSource : public IndexedSource {
 public:
  TestPatternSource() : IndexedSource(kPatternRate, kPatternFrameCount) {}

  int32_t Width() const override { return kPatternWidth; }
  int32_t Height() const override { return kPatternHeight; }
  std::string Description() const override { return "test pattern"; }
  bool ReadFrame(int64_t index, uint8_t* buffer, std::string* error) override;
};

}  // namespace znsshot::sources
