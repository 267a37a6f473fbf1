// program_pictures.cpp: picture files read back, and the pictures computed independently.
#include "program_pictures.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "host/sources/test_pattern.h"

namespace znsshot::testing {
namespace {

// Reads a little-endian number from its highest byte down: 36 04 00 00 gives 0x436, 1078. The
// caller makes sure that at + size lies within bytes.
uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool ReadBitmapFile(const std::string& path, DecodedPicture* picture, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 54 bytes are the 14-byte file header and the 40-byte information header, which covers the
  // fixed offsets read below. A file that did not open leaves bytes empty and is refused here too.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
    *error = path + ": not a bitmap file";
    return false;
  }
  const uint32_t offset = Little(bytes, 10, 4);
  picture->width = static_cast<int32_t>(Little(bytes, 18, 4));
  picture->height = static_cast<int32_t>(Little(bytes, 22, 4));
  // A negative height marks a bitmap stored top row first; the signed cast above brings it out,
  // and it is refused rather than flipped.
  if (Little(bytes, 28, 2) != 24 || picture->width <= 0 || picture->height <= 0) {
    *error = path + ": not a bottom-up 24-bit bitmap";
    return false;
  }
  const size_t row = static_cast<size_t>(picture->width) * 3;
  // Rounds up to a multiple of 4: a width of 5 has 15 bytes of pixels in a 16-byte file row.
  const size_t fileRow = (row + 3) / 4 * 4;
  if (bytes.size() < offset + fileRow * picture->height) {
    *error = path + ": too short";
    return false;
  }
  picture->bgr.clear();
  for (int32_t y = 0; y < picture->height; ++y) {
    const uint8_t* start = bytes.data() + offset + fileRow * y;
    // Takes the pixels and leaves the padding. The file's row order is already DecodedPicture's.
    picture->bgr.insert(picture->bgr.end(), start, start + row);
  }
  return true;
}

}  // namespace

bool ReadPictureFile(const std::string& path, DecodedPicture* picture, std::string* error) {
  // The ending is compared with its case; other names go to the decoder that looks at the
  // signature.
  if (!EndsWith(path, ".bmp")) return ReadEncodedPictureFile(path, picture, error);
  return ReadBitmapFile(path, picture, error);
}

std::vector<uint8_t> PatternFrame(int64_t index, int32_t width, int32_t height) {
  // YUY2 takes 2 bytes a pixel.
  std::vector<uint8_t> frame(static_cast<size_t>(width) * 2 * height);
  sources::DrawPatternFrame(index, width, height, frame.data());
  return frame;
}

std::vector<uint8_t> CutTile(const DecodedPicture& sheet, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
  std::vector<uint8_t> tile;
  // A rectangle reaching outside the sheet gives an empty tile, which DifferencesOutsideTheLabel
  // reports as a size mismatch.
  if (x < 0 || y < 0 || x + width > sheet.width || y + height > sheet.height) return tile;
  for (int32_t row = y + height - 1; row >= y; --row) {
    // row counts from the top while the sheet is stored from the bottom: in a sheet 100 high, a
    // tile at y 10 with height 20 takes rows 29 to 10, stored as 70 to 89.
    const size_t start = (static_cast<size_t>(sheet.height - 1 - row) * sheet.width + x) * 3;
    tile.insert(tile.end(), sheet.bgr.begin() + start, sheet.bgr.begin() + start + width * 3);
  }
  return tile;
}

size_t DifferencesOutsideTheLabel(const std::vector<uint8_t>& tile, const std::vector<uint8_t>& expected,
                                  int32_t width, int32_t height, int32_t labelWidth, int32_t labelHeight) {
  const size_t bytes = static_cast<size_t>(width) * height * 3;
  // One more than the number of bytes, so a wrong size cannot be mistaken for a count of
  // differences.
  if (tile.size() != bytes || expected.size() != bytes) return bytes + 1;
  size_t differences = 0;
  for (int32_t row = 0; row < height; ++row) {  // from the bottom
    for (int32_t x = 0; x < width; ++x) {
      // Row 0 is the bottom one: with a width of 64 and a label 20 wide, x from 44 on is skipped
      // in the lowest labelHeight rows.
      if (row < labelHeight && x >= width - labelWidth) continue;
      for (int c = 0; c < 3; ++c) {
        const size_t i = (static_cast<size_t>(row) * width + x) * 3 + c;
        differences += tile[i] != expected[i];
      }
    }
  }
  return differences;
}

}  // namespace znsshot::testing
