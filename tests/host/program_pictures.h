// program_pictures.h: what the program's picture files hold, and what they should hold, worked out
// apart from the filter (support/expected_picture.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_reader.h"
#include "support/expected_picture.h"

namespace znsshot::testing {

// A .bmp (24-bit, rows padded to 4 bytes), .png, .jpg or .webp file as 24-bit pixels, bottom row first. False
// with the reason in error.
bool ReadPictureFile(const std::string& path, DecodedPicture* picture, std::string* error);

// The picture of a YUY2 frame, 24-bit, bottom row first: ExpectedPicture(frame, width, height,
// outWidth, outHeight).
using test::ExpectedPicture;

// The rectangle at (x, y) (from the top left) of width x height of a picture read back, bottom row
// first: one tile of a sheet.
std::vector<uint8_t> CutTile(const DecodedPicture& sheet, int32_t x, int32_t y, int32_t width,
                             int32_t height);

// How many bytes of a width x height tile (bottom row first) differ from the expected picture's,
// leaving out the labelWidth x labelHeight corner at its bottom right, where its label is drawn.
size_t DifferencesOutsideTheLabel(const std::vector<uint8_t>& tile, const std::vector<uint8_t>& expected,
                                  int32_t width, int32_t height, int32_t labelWidth, int32_t labelHeight);

// Frame `index` of the width x height test pattern, in YUY2.
std::vector<uint8_t> PatternFrame(int64_t index, int32_t width, int32_t height);

}  // namespace znsshot::testing
