// contact_sheet_test.cpp: a sheet's layout at many widths, grids and shapes, and tiles placed on it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/image/canvas_text.h"
#include "host/image/contact_sheet.h"

namespace znsshot::image {
namespace {

// Checks how a contact sheet is planned and then filled. PlanSheet turns a width, a grid and a
// display shape into a SheetLayout or an error, and a ContactSheet built from that layout takes
// tiles by index, row by row. The layout tests check relations between margins, tiles and edges
// instead of fixed positions, so they hold for many widths. The drawing tests place tiles of one
// colour, copy the finished picture to a second canvas and read single pixels where a tile, its
// label and the margin meet.
TEST(ContactSheet, TilesFillTheExactWidthInTheDisplayShapeWithoutOverlapping) {
  const struct {
    LONG width;
    int32_t columns, rows, displayWidth, displayHeight;
  } cases[] = {{1280, 4, 4, 1920, 1080}, {1281, 4, 4, 1920, 1080}, {1283, 3, 5, 720, 1280}, {640, 1, 1, 4, 3},
               {200, 3, 2, 1440, 1080},  {2000, 10, 7, 853, 480},  {321, 6, 1, 100, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " wide, " << c.columns << "x" << c.rows << " of "
                                      << c.displayWidth << "x" << c.displayHeight);
    std::string error;
    const std::optional<SheetLayout> layout =
        PlanSheet(c.width, c.columns, c.rows, c.displayWidth, c.displayHeight, &error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->width, c.width);
    const double aspect = static_cast<double>(c.displayWidth) / c.displayHeight;
    // The height is the exact quotient rounded to the nearest pixel, hence half a pixel of
    // tolerance; the 1e-9 only absorbs floating-point error at an exact half.
    EXPECT_NEAR(layout->tileWidth / aspect, layout->tileHeight, 0.5 + 1e-9);
    EXPECT_GE(layout->margin, 2);
    // The header's band, then the grid: each tile a margin from the next and from the edges, the
    // pixels left over split between the two sides.
    EXPECT_GE(layout->tilesTop, 2 * layout->margin + 9 * layout->headerScale);
    // What remains after the tiles and the margins around them. It must be less than the number of
    // columns, or each tile could have been a pixel wider. For 200 pixels in 4 columns with
    // margins of 2, tiles of 47 leave 200 - 188 - 10 = 2.
    const LONG spare = c.width - c.columns * layout->tileWidth - (c.columns + 1) * layout->margin;
    EXPECT_GE(spare, 0);
    EXPECT_LT(spare, c.columns);
    for (int32_t i = 0; i < c.columns * c.rows; ++i) {
      const LONG x = layout->TileX(i), y = layout->TileY(i);
      const int32_t column = i % c.columns;
      // The first column is checked against the edge and later ones against their left neighbour.
      // The halving rounds down, so an odd spare pixel ends up on the right.
      const LONG expectedX = column == 0 ? layout->margin + spare / 2
                                         : layout->TileX(i - 1) + layout->tileWidth + layout->margin;
      EXPECT_EQ(x, expectedX);
      if (i >= c.columns) {
        EXPECT_EQ(y, layout->TileY(i - c.columns) + layout->tileHeight + layout->margin);
      }
      EXPECT_LE(x + layout->tileWidth + layout->margin, c.width);
      EXPECT_LE(y + layout->tileHeight + layout->margin, layout->height);
    }
    // Exact equality: the sheet ends one margin below the last row, with no rows left over.
    EXPECT_EQ(layout->TileY(c.columns * c.rows - 1) + layout->tileHeight + layout->margin, layout->height);
  }
}

TEST(ContactSheet, RefusesTilesTooNarrowForALabelAndSheetsTooLarge) {
  const struct {
    LONG width;
    int32_t columns, rows, displayWidth, displayHeight;
    // Part of the message, enough to show that the case failed for the intended reason and not
    // another.
    const char* says;
  } cases[] = {
      {200, 4, 4, 16, 9, "room for pictures 47 pixels wide in 4 columns"},
      {10, 1, 1, 16, 9, "room for pictures 6 pixels wide"},
      {4000, 1, 50, 9, 16, "too large"},  // past JPEG's height
      {16000, 2, 2, 16, 9, "too large"},  // past the pixels worth holding
      {1280, 0, 4, 16, 9, "at least one column"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(PlanSheet(c.width, c.columns, c.rows, c.displayWidth, c.displayHeight, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// A tile picture of one colour, bottom row first.
struct PlainPicture {
  PlainPicture(LONG width, LONG height, Colour colour) : pixels(static_cast<size_t>(width) * height * 3) {
    for (size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = colour.blue;
      pixels[i + 1] = colour.green;
      pixels[i + 2] = colour.red;
    }
    // Rows are packed at three bytes a pixel without padding, and the record gives that stride. It
    // points into the vector, so it is usable only while this picture lives and its pixels are not
    // resized.
    record = {0, width, height, width * 3, 1, 24, pixels.data()};
  }
  std::vector<BYTE> pixels;
  BITMAP record{};
};

bool Same(Colour a, Colour b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

TEST(ContactSheet, PlacesEachTileInItsCellWithItsLabelInTheBottomRightCorner) {
  std::string error;
  const std::optional<SheetLayout> layout = PlanSheet(400, 3, 2, 4, 3, &error);
  ASSERT_TRUE(layout) << error;
  ContactSheet sheet(*layout);
  // Six different colours, so a tile in the wrong cell, or with blue and red swapped, would show.
  const Colour colours[] = {{250, 0, 0},   {0, 250, 0},   {0, 0, 250},
                            {250, 250, 0}, {0, 250, 250}, {250, 0, 250}};
  for (int32_t i = 0; i < 6; ++i) {
    const PlainPicture tile(layout->tileWidth, layout->tileHeight, colours[i]);
    ASSERT_TRUE(sheet.PlaceTile(i, tile.record, "0:00:0" + std::to_string(i)));
  }
  const PlainPicture spare(layout->tileWidth, layout->tileHeight, Colour{});
  // The grid holds 3 * 2 = 6 tiles, so 6 is the first index past it. Indexes outside are refused
  // by the return value.
  EXPECT_FALSE(sheet.PlaceTile(6, spare.record, "x"));
  EXPECT_FALSE(sheet.PlaceTile(-1, spare.record, "x"));

  PictureCanvas seen(layout->width, layout->height);
  seen.Paste(sheet.Picture(), 0, 0);
  // One measurement serves all six labels, as they differ only in the last digit.
  const LabelSize label = MeasureLabel("0:00:00", layout->labelScale);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const LONG x = layout->TileX(i), y = layout->TileY(i);
    // Both are the last pixel inside the tile, not the first beyond it.
    const LONG right = x + layout->tileWidth - 1, bottom = y + layout->tileHeight - 1;
    // The tile's corners but the labelled one, and the label's box, darkened to a quarter.
    for (const auto& [px, py] : {std::pair{x, y}, {right, y}, {x, bottom}}) {
      EXPECT_TRUE(Same(seen.PixelAt(px, py), colours[i])) << px << ", " << py;
    }
    // Whole-number division, so 250 becomes 62.
    const Colour dark{static_cast<BYTE>(colours[i].blue / 4), static_cast<BYTE>(colours[i].green / 4),
                      static_cast<BYTE>(colours[i].red / 4)};
    EXPECT_TRUE(Same(seen.PixelAt(right, bottom), dark));
    // Opposite corners of the label's box are dark, and the pixels one step past its left and top
    // edges keep the tile's colour, which fixes the box's size and place to the pixel.
    EXPECT_TRUE(Same(seen.PixelAt(right - label.width + 1, bottom - label.height + 1), dark));
    EXPECT_TRUE(Same(seen.PixelAt(right - label.width, bottom), colours[i]));
    EXPECT_TRUE(Same(seen.PixelAt(right, bottom - label.height), colours[i]));
    // The margins stay the background.
    EXPECT_TRUE(Same(seen.PixelAt(x - 1, y), Colour{24, 24, 24}));
    // The margin is at least 2 pixels wide, so one step outside a tile lands on background.
    EXPECT_TRUE(Same(seen.PixelAt(right + 1, bottom + 1), Colour{24, 24, 24}));
  }
}

TEST(ContactSheet, APictureLargerThanItsTileStaysInsideIt) {
  std::string error;
  const std::optional<SheetLayout> layout = PlanSheet(300, 2, 2, 4, 3, &error);
  ASSERT_TRUE(layout) << error;
  ContactSheet sheet(*layout);
  const PlainPicture large(layout->tileWidth + 30, layout->tileHeight + 20, Colour{200, 200, 200});
  // An empty label is accepted.
  ASSERT_TRUE(sheet.PlaceTile(0, large.record, ""));
  PictureCanvas seen(layout->width, layout->height);
  seen.Paste(sheet.Picture(), 0, 0);
  // Here both are the first pixel beyond the tile, unlike in the test above, so right - 1 is the
  // tile's last column and right is already margin.
  const LONG right = layout->TileX(0) + layout->tileWidth, bottom = layout->TileY(0) + layout->tileHeight;
  EXPECT_TRUE(Same(seen.PixelAt(right - 1, layout->TileY(0)), Colour{200, 200, 200}));
  EXPECT_TRUE(Same(seen.PixelAt(right, layout->TileY(0)), Colour{24, 24, 24}));
  EXPECT_TRUE(Same(seen.PixelAt(layout->TileX(0), bottom), Colour{24, 24, 24}));
}

}  // namespace
}  // namespace znsshot::image
