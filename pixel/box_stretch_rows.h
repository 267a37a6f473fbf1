// box_stretch_rows.h: the box scaler reading its source rows through a provider, so that a picture
// can be scaled from rows made as the scaler reaches them rather than from a whole image.
#pragma once

#include <cstddef>

#include "pixel/pixel_variants.h"

namespace pixel_detail {

class BoxSourceRows {
 public:
  // The source rows rows[0..3] of one destination row (in grid order: ascending, maybe repeated).
  // The pointers stay valid until the next call; no later call asks for a row below rows[0].
  virtual SampleRows Fetch(const ptrdiff_t (&rows)[4]) = 0;

 protected:
  ~BoxSourceRows() = default;
};

// BoxStretchBGR24 (dstBytes 3) or BoxStretchBGR24ToARGB (dstBytes 4) of a srcWidth x srcHeight
// 24-bit source whose rows come from `source`. The sizes are positive and checked by the caller.
void BoxStretchBGR24FromRows(BoxSourceRows& source, LONG srcWidth, LONG srcHeight, BYTE* pDst, LONG dstWidth,
                             LONG dstHeight, int dstBytes);

}  // namespace pixel_detail
