// digit_font.h: a 5 x 7 bitmap font of the ten digits, for frame numbers drawn into pictures.
#pragma once

#include <cstdint>

namespace znsshot::sources {

constexpr int kDigitWidth = 5;
constexpr int kDigitHeight = 7;

// Whether pixel (column, row) of digit (0..9) is set; row 0 is the top.
bool DigitPixel(int digit, int column, int row);

}  // namespace znsshot::sources
