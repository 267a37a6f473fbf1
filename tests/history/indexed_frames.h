// indexed_frames.h: YUY2 frames that carry their frame number in their lumas, and the decoding of a
// converted picture back to that number.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "frame_fixtures.h"
#include "platform/win32.h"

// 16 x 1 pixels, two bits of the number a pixel, lowest bits first; grey chroma, so each pixel's
// colour depends on its own luma alone.
inline constexpr LONG kIndexedWidth = 16;
inline constexpr LONG kIndexedHeight = 1;
inline constexpr BYTE kIndexLumas[4] = {32, 96, 160, 224};

inline std::vector<BYTE> IndexedFrame(uint32_t number) {
  std::vector<BYTE> bytes;
  for (LONG pixel = 0; pixel < kIndexedWidth; pixel += 2) {
    const BYTE first = kIndexLumas[(number >> (2 * pixel)) & 3];
    const BYTE second = kIndexLumas[(number >> (2 * pixel + 2)) & 3];
    bytes.insert(bytes.end(), {first, 128, second, 128});
  }
  return bytes;
}

// The number of a converted indexed frame; nothing when a pixel is no luma of the code.
class IndexDecoder {
 public:
  IndexDecoder() {
    for (int level = 0; level < 4; ++level)
      m_blue[level] = ConvertedPixels(UniformFrame(2, 1, kIndexLumas[level]), 2, 1)[0];
  }

  std::optional<uint32_t> decode(const std::vector<BYTE>& argb) const {
    uint32_t number = 0;
    for (LONG pixel = 0; pixel < kIndexedWidth; ++pixel) {
      const BYTE blue = argb[static_cast<size_t>(pixel) * 4];
      int level = 0;
      while (level < 4 && std::abs(blue - m_blue[level]) > 8) ++level;
      if (level == 4) return std::nullopt;
      number |= static_cast<uint32_t>(level) << (2 * pixel);
    }
    return number;
  }

 private:
  int m_blue[4] = {};
};
