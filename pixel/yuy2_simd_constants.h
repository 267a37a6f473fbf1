// yuy2_simd_constants.h: the lane values of the SSE2 and AVX2 YUY2 conversions, which share one
// arithmetic (yuy2_sse2.h explains it); each register width broadcasts them.
#pragma once

#include <cstdint>

#include "yuy2_rows.h"

namespace pixel_detail {

constexpr int16_t kScaledByteMask = 0x0FF0;  // a byte scaled by 16 within its 16-bit lane
constexpr int32_t kHighWords = static_cast<int32_t>(0xFFFF0000u);

// (16 Y0, 16 Y1) against (4768, 0) and (0, 4768).
constexpr int32_t kFirstLumaFactors = kLumaFactor;
constexpr int32_t kSecondLumaFactors = kLumaFactor << 16;

// (16 U, 16 V) against each colour's two chroma factors.
constexpr int32_t kBlueFactors = kBlueFromU & 0xFFFF;
constexpr int32_t kGreenFactors = (kGreenFromV << 16) | (kGreenFromU & 0xFFFF);
constexpr int32_t kRedFactors = kRedFromV << 16;

// 16 x (2048 - 4768 x 16 - 128 x (factor of U + factor of V)): the offsets of Y, U, V and the rounding.
constexpr int32_t ChromaBias(int fromU, int fromV) {
  return 16 * (kRounding - kLumaFactor * 16 - 128 * (fromU + fromV));
}
constexpr int32_t kBlueBias = ChromaBias(kBlueFromU, 0);
constexpr int32_t kGreenBias = ChromaBias(kGreenFromU, kGreenFromV);
constexpr int32_t kRedBias = ChromaBias(0, kRedFromV);

}  // namespace pixel_detail
