// sum_four_rows_test.cpp: every instruction set's vertical pass of the box scaler against plain sums.
#include <gtest/gtest.h>

#include <vector>

#include "pixel/pixel_variants.h"
#include "pixel_buffers.h"

namespace {

// Lengths around the 16- and 32-byte steps, each row ending at its allocation's end so that a read
// past the span is caught, at offsets that leave the rows unaligned; all-255 rows check the top sum.
TEST(SumFourRowsTest, EveryPassSumsExactlyTheSpan) {
  for (const auto& pass : SumFourRowsVariants()) {
    if (!pass.Supported()) continue;
    for (ptrdiff_t bytes : {1, 15, 16, 17, 31, 32, 33, 47, 48, 95, 200}) {
      for (ptrdiff_t offset : {0, 3}) {
        for (bool saturated : {false, true}) {
          std::vector<EndPlacedBuffer> rows;
          SampleRows sample;
          for (int k = 0; k < 4; ++k) {
            rows.emplace_back(offset + bytes, k, 255);
            if (!saturated) {
              const std::vector<uint8_t> noise = RandomBytes(offset + bytes, uint32_t(bytes * 4 + k));
              std::copy(noise.begin(), noise.end(), rows[k].data());
            }
            sample.row[k] = rows[k].data();
          }
          std::vector<uint16_t> expected(bytes + 4, 0xCDCD), sums(bytes + 4, 0xCDCD);
          for (ptrdiff_t b = 0; b < bytes; ++b)
            expected[b] = uint16_t(sample.row[0][offset + b] + sample.row[1][offset + b] +
                                   sample.row[2][offset + b] + sample.row[3][offset + b]);
          pass.function(sample, offset, bytes, sums.data());
          EXPECT_EQ(sums, expected) << pass.name << " bytes " << bytes << " offset " << offset;
        }
      }
    }
  }
}

}  // namespace
