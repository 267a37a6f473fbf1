// bgr24_rows.h: one row of B, G, R, A pixels packed to B, G, R bytes, per instruction set.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace pixel_detail {

// The whole row in SSE2 (baseline on x86-64).
void PackRowBGRA32ToBGR24_SSE2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width);

// The whole row with as much of it as fits on 256-bit registers, the rest in SSE2; AVX2 only.
void PackRowBGRA32ToBGR24_AVX2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width);

}  // namespace pixel_detail
