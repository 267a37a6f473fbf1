// sprite_layout.cpp: tile places and sheet sizes.
#include "host/cli/sprite_layout.h"

#include <algorithm>

namespace znsshot::cli {

int32_t SpriteLayout::TilesOn(int32_t sheet) const {
  return std::min(TilesPerSheet(), tiles - sheet * TilesPerSheet());
}

PictureSize SpriteLayout::SheetSize(int32_t sheet) const {
  const int32_t held = TilesOn(sheet);
  const int32_t usedRows = (held + columns - 1) / columns;
  return {tile.width * std::min(columns, held), tile.height * usedRows};
}

SpriteLayout::Place SpriteLayout::PlaceOf(int32_t index) const {
  const int32_t onSheet = index % TilesPerSheet();
  return {index / TilesPerSheet(), onSheet % columns * tile.width, onSheet / columns * tile.height};
}

std::string SpriteSheetFileName(std::string_view indexFile, int32_t sheet, std::string_view extension) {
  const size_t separator = indexFile.find_last_of("/\\");
  const size_t dot = indexFile.rfind('.');
  const bool hasExtension =
      dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator);
  const std::string_view stem = hasExtension ? indexFile.substr(0, dot) : indexFile;
  return std::string(stem) + "-" + std::to_string(sheet + 1) + std::string(extension);
}

}  // namespace znsshot::cli
