// sprite_layout.h: where each tile of a sprite run goes: its sheet, its place there, each sheet's
// size, and the sheets' file names beside their index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/cli/arguments.h"

namespace znsshot::cli {

// Tiles are packed row by row, columns x rows to a sheet. Every sheet but the last is full; the last
// holds only the rows its tiles use, and only as many columns as its tiles when they fill less than
// a row, so that no sheet carries empty rows. Numbers count from 0; places are in pixels from the
// sheet's top left corner.
struct SpriteLayout {
  int32_t tiles = 0;  // in all
  PictureSize tile;
  int32_t columns = 0;
  int32_t rows = 0;

  struct Place {
    int32_t sheet;
    int32_t x;
    int32_t y;
  };

  int32_t TilesPerSheet() const { return columns * rows; }
  int32_t Sheets() const { return (tiles + TilesPerSheet() - 1) / TilesPerSheet(); }
  int32_t TilesOn(int32_t sheet) const;
  PictureSize SheetSize(int32_t sheet) const;
  Place PlaceOf(int32_t tile) const;
};

// The largest side of a sheet: what the picture formats all take.
constexpr int32_t kMaxSheetSide = 16383;

// The file of sheet `sheet` (from 0) beside the index `indexFile` ("out/thumbs.vtt"):
// "out/thumbs-1.jpg" for the extension ".jpg".
std::string SpriteSheetFileName(std::string_view indexFile, int32_t sheet, std::string_view extension);

}  // namespace znsshot::cli
