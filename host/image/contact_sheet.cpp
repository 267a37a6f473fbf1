// contact_sheet.cpp: the layout worked out once, in 64 bits, then pictures and labels placed by it.
#include "host/image/contact_sheet.h"

#include <algorithm>

#include "host/font/text_font.h"
#include "host/image/canvas_text.h"

namespace znsshot::image {
namespace {

// Plans a grid of equal tiles below one header line, then draws on a canvas of exactly the planned
// size. PlanSheet does the arithmetic and refuses sheets that cannot work; ContactSheet keeps its
// own copy of the resulting layout, and DrawHeader and PlaceTile take their margins, scales and
// positions from it. Tiles can be placed in any order, since a position follows from the index
// alone.
constexpr Colour kBackground{24, 24, 24};

// Font pixels of two screen pixels once there is room for them.
int ScaleFor(LONG width, LONG roomyWidth) {
  return width >= roomyWidth ? 2 : 1;
}

}  // namespace

std::optional<SheetLayout> PlanSheet(LONG width, int32_t columns, int32_t rows, int32_t displayWidth,
                                     int32_t displayHeight, std::string* error) {
  if (columns <= 0 || rows <= 0 || width <= 0 || displayWidth <= 0 || displayHeight <= 0) {
    *error = "a sheet needs a width, at least one column and row, and pictures of some size";
    return std::nullopt;
  }
  SheetLayout layout;
  layout.columns = columns;
  layout.rows = rows;
  layout.width = width;
  layout.margin = std::max<LONG>(2, width / 320);
  // One more margin than columns is taken off first. Width 1000 with 5 columns: margin 3, (1000 -
  // 18) / 5 = 196.
  const int64_t tileWidth = (int64_t{width} - int64_t{columns + 1} * layout.margin) / columns;
  // Tested before the narrowing below; many columns can make the value negative, which the message
  // shows as 0.
  if (tileWidth < kSmallestTileWidth) {
    *error = "a sheet " + std::to_string(width) + " pixels wide has room for pictures " +
             std::to_string(std::max<int64_t>(tileWidth, 0)) + " pixels wide in " + std::to_string(columns) +
             " columns, and they need " + std::to_string(kSmallestTileWidth) +
             ": give a larger --width or fewer columns";
    return std::nullopt;
  }
  layout.tileWidth = static_cast<LONG>(tileWidth);
  // Half the divisor is added to round to the nearest row: 196 wide at 1920x1080 gives 110. The
  // minimum of 1 keeps very flat pictures from vanishing.
  layout.tileHeight =
      static_cast<LONG>(std::max<int64_t>(1, (tileWidth * displayHeight + displayWidth / 2) / displayWidth));
  layout.headerScale = ScaleFor(width, 960);
  layout.labelScale = ScaleFor(layout.tileWidth, 240);
  // The division's remainder is split between both sides: 1000 - 980 - 18 leaves 2, so the left
  // edge is 3 + 1 = 4.
  layout.left = layout.margin +
                static_cast<LONG>(width - columns * tileWidth - int64_t{columns + 1} * layout.margin) / 2;
  const LONG headerHeight = (font::kGlyphHeight + 2) * layout.headerScale;
  layout.tilesTop = 2 * layout.margin + headerHeight;
  const int64_t height = layout.tilesTop + int64_t{rows} * (layout.tileHeight + layout.margin);
  // The height test comes first, so the product is only formed from a height small enough not to
  // overflow 64 bits.
  if (height > kTallestSheet || height * width > kLargestSheetPixels) {
    *error = "a sheet of " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels is too large (at most " + std::to_string(kTallestSheet) + " pixels tall and " +
             std::to_string(kLargestSheetPixels >> 20) + " megapixels): give a smaller --width or fewer rows";
    return std::nullopt;
  }
  layout.height = static_cast<LONG>(height);
  return layout;
}

ContactSheet::ContactSheet(const SheetLayout& layout)
    : m_layout(layout), m_canvas(layout.width, layout.height, kBackground) {}

void ContactSheet::DrawHeader(std::string_view text) {
  const LONG room = m_layout.width - 2 * m_layout.margin;
  DrawLabel(m_canvas, m_layout.margin, m_layout.margin, FitLabel(text, room, m_layout.headerScale),
            m_layout.headerScale);
}

bool ContactSheet::PlaceTile(int32_t index, const BITMAP& picture, std::string_view label) {
  // Checked before any position is used, because TileX and TileY do not check the index.
  if (index < 0 || index >= m_layout.columns * m_layout.rows) return false;
  const LONG x = m_layout.TileX(index), y = m_layout.TileY(index);
  // Only the tile's own rectangle is drawn, whatever size the picture is.
  BITMAP clipped = picture;
  clipped.bmWidth = std::min(picture.bmWidth, m_layout.tileWidth);
  // Null bits are left for Paste to refuse. A picture of 120 rows in a tile of 110 starts 10 rows
  // further into memory.
  if (picture.bmHeight > m_layout.tileHeight && picture.bmBits != nullptr) {
    // Bottom row first: the top rows are the last in memory, and the picture's top is kept.
    clipped.bmBits = static_cast<BYTE*>(picture.bmBits) +
                     static_cast<size_t>(picture.bmHeight - m_layout.tileHeight) * picture.bmWidthBytes;
    clipped.bmHeight = m_layout.tileHeight;
  }
  // A refused picture returns before its label is drawn, so the tile stays untouched.
  if (!m_canvas.Paste(clipped, x, y)) return false;
  const std::string fitted = FitLabel(label, m_layout.tileWidth, m_layout.labelScale);
  // Measured after fitting, so the corner position matches the text really drawn.
  const LabelSize size = MeasureLabel(fitted, m_layout.labelScale);
  DrawLabel(m_canvas, x + m_layout.tileWidth - size.width, y + m_layout.tileHeight - size.height, fitted,
            m_layout.labelScale);
  return true;
}

}  // namespace znsshot::image
