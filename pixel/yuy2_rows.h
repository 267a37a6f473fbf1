// yuy2_rows.h: the argument checks and the row walk shared by every YUY2-to-ARGB variant.
#pragma once

#include <cstddef>

#include "platform/basic_types.h"

namespace pixel_detail {

// The fixed-point BT.601 studio-range factors, 12 fraction bits.
constexpr int kLumaFactor = 4768;   // 1.164
constexpr int kBlueFromU = 8265;    // 2.018
constexpr int kGreenFromU = -1602;  // -0.391
constexpr int kGreenFromV = -3330;  // -0.813
constexpr int kRedFromV = 6537;     // 1.596
constexpr int kRounding = 2048;     // half of 4096, so the shift rounds to nearest
constexpr int kFractionBits = 12;

// Runs convertRow(srcRow, dstRow, pairs) for every row, top row first, once the size guard passed.
// Row offsets are computed in pointer width, so no stride product overflows.
template <typename ConvertRow>
void ForEachYUY2Row(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                    DWORD dstWidth, DWORD dstHeight, LONG dstStride, ConvertRow convertRow) {
  if (pSrc == nullptr || pDst == nullptr) return;
  if (srcWidth != dstWidth || srcHeight != dstHeight || srcHeight == 0) return;
  const size_t pairs = srcWidth / 2;
  if (pairs == 0) return;
  for (DWORD row = 0; row < srcHeight; ++row) {
    convertRow(pSrc + static_cast<ptrdiff_t>(row) * srcStride, pDst + static_cast<ptrdiff_t>(row) * dstStride,
               pairs);
  }
}

}  // namespace pixel_detail
