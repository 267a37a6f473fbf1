// picture_canvas.h: a 24-bit picture to compose others on: filled, pasted into, seen as a BITMAP.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace znsshot::image {

// A 24-bit colour, in the order of the picture's bytes.
struct Colour {
  BYTE blue = 0;
  BYTE green = 0;
  BYTE red = 0;
};

// Coordinates count from the top left corner, as a reader of the picture sees it; the pixels are
// kept bottom row first, rows of width * 3 bytes, as the filter's picture record and the picture
// writers have them. Every drawing call is clipped to the canvas: nothing is written outside it.
class PictureCanvas {
 public:
  // A canvas of width x height pixels of background; a size of 0 or less in either way is empty.
  PictureCanvas(LONG width, LONG height, Colour background = {});
  PictureCanvas(const PictureCanvas&) = delete;
  PictureCanvas& operator=(const PictureCanvas&) = delete;

  LONG Width() const { return m_record.bmWidth; }
  LONG Height() const { return m_record.bmHeight; }

  void Fill(Colour colour) { FillRectangle(0, 0, Width(), Height(), colour); }
  // The part of the rectangle at (x, y) of width x height that lies on the canvas.
  void FillRectangle(LONG x, LONG y, LONG width, LONG height, Colour colour);
  // Darkens the part of the rectangle on the canvas to a quarter of its brightness, so light text
  // drawn over it reads on any picture.
  void DarkenRectangle(LONG x, LONG y, LONG width, LONG height);
  // Copies picture (24-bit, bottom row first, rows of bmWidthBytes) with its top left corner at
  // (x, y); what falls outside the canvas is left out. False, and nothing drawn, for a picture
  // record that is not 24-bit or has no pixels.
  bool Paste(const BITMAP& picture, LONG x, LONG y);

  // The pixel at (x, y); black outside the canvas.
  Colour PixelAt(LONG x, LONG y) const;

  // The canvas as a picture record for the picture writers; valid while the canvas lives.
  const BITMAP& Picture() const { return m_record; }

 private:
  struct Span {  // the part of a rectangle that lies on the canvas
    LONG left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
  };
  Span Clip(LONG x, LONG y, LONG width, LONG height) const;
  BYTE* Row(LONG y) {
    return m_pixels.data() + static_cast<size_t>(Height() - 1 - y) * m_record.bmWidthBytes;
  }
  const BYTE* Row(LONG y) const {
    return m_pixels.data() + static_cast<size_t>(Height() - 1 - y) * m_record.bmWidthBytes;
  }

  std::vector<BYTE> m_pixels;
  BITMAP m_record{};
};

}  // namespace znsshot::image
