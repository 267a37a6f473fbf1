// picture_canvas.cpp: clipping once per call, then whole rows.
#include "host/image/picture_canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace znsshot::image {
namespace {

// Keeps a 24-bit picture in one block of memory and fills, darkens or pastes into parts of it.
// Each drawing method passes its rectangle through Clip, stops when nothing is left, and walks the
// remaining rows through Row, which turns a row counted from the top into its place in the
// bottom-up memory. The record points into the pixel vector, so the vector must not be resized
// after construction.
constexpr LONG kMaxWidth = 0x7FFFFFFF / 3;  // so that a row's bytes fit bmWidthBytes

}  // namespace

PictureCanvas::PictureCanvas(LONG width, LONG height, Colour background) {
  // One unusable dimension empties both, so later calls clip to nothing.
  if (width <= 0 || height <= 0 || width > kMaxWidth) width = height = 0;
  m_pixels.resize(static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
  // Must be set before Fill, which reads the size from it. Rows have no padding: 5 pixels take 15
  // bytes.
  m_record = {0, width, height, width * 3, 1, 24, m_pixels.data()};
  Fill(background);
}

PictureCanvas::Span PictureCanvas::Clip(LONG x, LONG y, LONG width, LONG height) const {
  // In 64 bits, so a rectangle reaching past LONG's range still clips rather than wraps.
  const auto clamp = [](int64_t value, LONG limit) {
    return static_cast<LONG>(std::clamp<int64_t>(value, 0, limit));
  };
  // A negative size counts as 0. On a canvas 100 wide, x = -10 with width 30 gives left 0 and
  // right 20.
  return {clamp(x, Width()), clamp(y, Height()), clamp(int64_t{x} + std::max<LONG>(width, 0), Width()),
          clamp(int64_t{y} + std::max<LONG>(height, 0), Height())};
}

void PictureCanvas::FillRectangle(LONG x, LONG y, LONG width, LONG height, Colour colour) {
  const Span span = Clip(x, y, width, height);
  if (span.Empty()) return;
  for (LONG row = span.top; row < span.bottom; ++row) {
    BYTE* pixel = Row(row) + static_cast<size_t>(span.left) * 3;
    for (LONG column = span.left; column < span.right; ++column, pixel += 3) {
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
    }
  }
}

void PictureCanvas::DarkenRectangle(LONG x, LONG y, LONG width, LONG height) {
  const Span span = Clip(x, y, width, height);
  if (span.Empty()) return;
  for (LONG row = span.top; row < span.bottom; ++row) {
    BYTE* start = Row(row) + static_cast<size_t>(span.left) * 3;
    // All three colours are treated alike, by whole division: 255 becomes 63. A second call over
    // the same place darkens it again.
    for (BYTE* byte = start; byte < start + static_cast<size_t>(span.right - span.left) * 3; ++byte) {
      *byte = static_cast<BYTE>(*byte / 4);
    }
  }
}

bool PictureCanvas::Paste(const BITMAP& picture, LONG x, LONG y) {
  if (picture.bmBitsPixel != 24 || picture.bmBits == nullptr || picture.bmWidth < 0 || picture.bmHeight < 0 ||
      picture.bmWidthBytes < int64_t{picture.bmWidth} * 3) {
    return false;
  }
  const Span span = Clip(x, y, picture.bmWidth, picture.bmHeight);
  // A picture wholly outside the canvas is no error.
  if (span.Empty()) return true;
  const auto* source = static_cast<const BYTE*>(picture.bmBits);
  const size_t bytes = static_cast<size_t>(span.right - span.left) * 3;
  // With y = -5 and 20 picture rows, canvas row 0 reads stored row 20 - 1 - 5 = 14, the sixth from
  // the picture's top.
  for (LONG row = span.top; row < span.bottom; ++row) {
    // The picture's rows, like the canvas's, are kept bottom row first.
    const int64_t pictureRow = picture.bmHeight - 1 - (int64_t{row} - y);
    const BYTE* from = source + static_cast<size_t>(pictureRow) * picture.bmWidthBytes +
                       static_cast<size_t>(int64_t{span.left} - x) * 3;
    std::memcpy(Row(row) + static_cast<size_t>(span.left) * 3, from, bytes);
  }
  return true;
}

Colour PictureCanvas::PixelAt(LONG x, LONG y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return {};
  const BYTE* pixel = Row(y) + static_cast<size_t>(x) * 3;
  return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace znsshot::image
