// box_average_model.h: the 4 x 4 box average written plainly from its description, for the tests and
// the fuzzer to hold the scalers against: 16.16 steps, four samples a step each way, the mean of 16.
#pragma once

#include <algorithm>
#include <cstdint>

namespace znsshot::test {

// One direction of the grid: `size` source pixels onto `outSize` picture pixels.
class BoxAxis {
 public:
  BoxAxis(int64_t size, int64_t outSize) : m_step((size << 16) / outSize) {}
  // The source index of sample k (0 to 3) of picture index i.
  int64_t Sample(int64_t i, int k) const { return (i * m_step + k * (m_step / 4)) >> 16; }

 private:
  int64_t m_step;
};

// Byte `channel` of picture pixel (i, j): the mean of its 16 samples, where pixelAt(x, y) points at
// the bytes of source pixel (x, y).
template <typename PixelAt>
uint8_t BoxAverage(const BoxAxis& columns, const BoxAxis& rows, int64_t i, int64_t j, int channel,
                   PixelAt pixelAt) {
  int sum = 0;
  for (int ky = 0; ky < 4; ++ky)
    for (int kx = 0; kx < 4; ++kx) sum += pixelAt(columns.Sample(i, kx), rows.Sample(j, ky))[channel];
  return static_cast<uint8_t>(std::min(sum >> 4, 255));
}

}  // namespace znsshot::test
