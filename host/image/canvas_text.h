// canvas_text.h: labels drawn on a picture canvas in the built-in font, light on a darkened box so
// that they read on any picture.
#pragma once

#include <string>
#include <string_view>

#include "host/image/picture_canvas.h"

namespace znsshot::image {

// A label's box: its text and a border of one font pixel all round; a font pixel is scale x scale.
struct LabelSize {
  LONG width = 0;
  LONG height = 0;
};
LabelSize MeasureLabel(std::string_view text, int scale);

// Draws text (UTF-8; a character the font lacks shows as a box) with its box's top left corner at
// (x, y); what falls outside the canvas is left out.
void DrawLabel(PictureCanvas& canvas, LONG x, LONG y, std::string_view text, int scale);

// text, or as much of its start and end as fits a label width pixels wide, joined by "...".
std::string FitLabel(std::string_view text, LONG width, int scale);

}  // namespace znsshot::image
