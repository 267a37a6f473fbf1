// bench_inputs.h: the frames the pixel benchmarks measure on: their sizes, and bytes of no pattern
// a kernel could shortcut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

// The same bytes for the same seed, so that two runs measure the same frame.
inline Bytes PseudoRandomBytes(size_t count, uint32_t seed) {
  Bytes bytes(count);
  uint32_t state = seed;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  return bytes;
}

struct Size {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

inline constexpr Size kFrames[] = {{1920, 1080}, {640, 480}};

}  // namespace bench
