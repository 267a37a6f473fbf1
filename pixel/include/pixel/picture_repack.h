// picture_repack.h: moves between the 32-bit ARGB pixels (bytes B, G, R, A; yuy2_to_argb.h) and the
// 24-bit BGR24 pixels (bytes B, G, R).
#pragma once

#include "platform/basic_types.h"

// Images here are plain arrays of rows with no gap: an ARGB row is width x 4 bytes, a BGR24 row
// width x 3 bytes. Sizes are signed pixel counts; a negative size is E_INVALIDARG, a null image
// E_POINTER, and a zero size writes nothing.

enum class RowOrder {
  kSame,      // destination row r is source row r
  kReversed,  // destination row r is source row height - 1 - r
};

// Drops alpha: the repack into the work buffer (either order) and the pack into a 24-bit picture.
HRESULT RepackARGBToBGR24(const BYTE* pSrc, LONG width, LONG height, RowOrder order, BYTE* pDst);

// Appends alpha 0 to every pixel; row order unchanged.
HRESULT WidenBGR24ToARGB(const BYTE* pSrc, LONG width, LONG height, BYTE* pDst);

// A tightly packed YUY2 frame (rows width x 2 bytes) straight into BGR24 rows: the bytes of
// ConvertYUY2ToARGB followed by RepackARGBToBGR24, without the 32-bit frame in between. Every
// variant gives the same bytes, so this runs the fastest form of the SSE2 variant's arithmetic that
// the processor has (AVX2, else SSE2, baseline on x86-64) whatever was selected. The width must be
// even.
HRESULT ConvertYUY2ToBGR24(const BYTE* pSrc, LONG width, LONG height, RowOrder order, BYTE* pDst);
