// box_stretch.h: the box-average scaler: every destination pixel averages a 4 x 4 grid of samples.
#pragma once

#include "platform/basic_types.h"

// Grid: stepX = srcWidth * 65536 / dstWidth and stepY likewise (16.16 fixed point, truncated),
// quarter = step / 4; destination pixel (i, j) samples columns (i * stepX + k * quarterX) >> 16 and
// rows (j * stepY + k * quarterY) >> 16 for k = 0..3. Each colour byte is the sum of the 16 samples
// shifted right by 4. The steps are computed in 64 bits, so sources of 32768 pixels or more stay
// exact. Destination rows follow each other with no gap.
//
// Arguments: positive sizes, non-null images, a source stride of at least one row (it may be
// negative for a bottom-up walk); otherwise E_INVALIDARG or E_POINTER and nothing is written.

// 32-bit to 32-bit; alpha is the alpha of the grid's first sample (first row, first column).
HRESULT BoxStretch32(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst,
                     LONG dstWidth, LONG dstHeight);

// 24-bit to 24-bit: the colour bytes BoxStretch32 gives for the widened source.
HRESULT BoxStretchBGR24(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst,
                        LONG dstWidth, LONG dstHeight);

// 24-bit source to 32-bit destination with alpha 0: BoxStretch32 of the widened source.
HRESULT BoxStretchBGR24ToARGB(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst,
                              LONG dstWidth, LONG dstHeight);
