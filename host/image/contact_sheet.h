// contact_sheet.h: many pictures of one video in one: a header line over a grid of tiles, each
// with its label in a corner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/image/picture_canvas.h"

namespace znsshot::image {

// Where everything goes on a sheet. Tiles are numbered row by row from 0; rectangles count from the
// sheet's top left corner.
struct SheetLayout {
  int32_t columns = 0;
  int32_t rows = 0;
  LONG width = 0;  // the sheet's
  LONG height = 0;
  LONG margin = 0;  // around the header and every tile
  LONG tileWidth = 0;
  LONG tileHeight = 0;
  LONG left = 0;        // the first column's left edge: the margin and half the pixels left over
  LONG tilesTop = 0;    // the first row's top edge, below the header
  int headerScale = 1;  // font pixels of the header and the tiles' labels
  int labelScale = 1;

  LONG TileX(int32_t index) const { return left + (index % columns) * (tileWidth + margin); }
  LONG TileY(int32_t index) const { return tilesTop + (index / columns) * (tileHeight + margin); }
};

// Pictures narrower than this leave no room for a label.
constexpr LONG kSmallestTileWidth = 48;
// Taller sheets are beyond what JPEG can store, and beyond what is worth holding in memory.
constexpr LONG kTallestSheet = 65500;
constexpr int64_t kLargestSheetPixels = 128LL << 20;

// A sheet exactly width pixels wide of columns x rows tiles in the shape of displayWidth x
// displayHeight. Nullopt with a one-line reason when the tiles would be too narrow for their labels
// or the sheet too large.
std::optional<SheetLayout> PlanSheet(LONG width, int32_t columns, int32_t rows, int32_t displayWidth,
                                     int32_t displayHeight, std::string* error);

class ContactSheet {
 public:
  explicit ContactSheet(const SheetLayout& layout);

  const SheetLayout& Layout() const { return m_layout; }
  // The header line at the top left, its middle cut out if it is too long for the sheet.
  void DrawHeader(std::string_view text);
  // Pastes picture (the layout's tile size; a picture of another size is clipped or leaves a gap)
  // as tile index with label in its bottom right corner. False for an index outside the grid or a
  // record the canvas cannot read.
  bool PlaceTile(int32_t index, const BITMAP& picture, std::string_view label);
  const BITMAP& Picture() const { return m_canvas.Picture(); }

 private:
  const SheetLayout m_layout;
  PictureCanvas m_canvas;
};

}  // namespace znsshot::image
