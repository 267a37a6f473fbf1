// yuy2_picture.h: a display chain's picture written as the rows of a YUY2 frame (Linux).
#pragma once

#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "pixel/pixel_variants.h"

namespace znsshot::sources {

// The change of a limited-range picture of `matrix` to BT.601 limited range, in the colorspace
// filter's fixed point; nothing for BT.601 itself or a matrix whose luma weights are not known here.
std::optional<YuvMatrixChange> LimitedRangeChangeToBt601(AVColorSpace matrix);

// Writes the width x height picture (8-bit 4:2:0 or 4:2:2 planes, or packed YUY2) as rows of
// width * 2 bytes (width even) from `yuy2` on, and not a byte further; the planes' chroma goes to each
// pair as it is, a 4:2:0 chroma row to both of its rows, with the planes' matrix changed by `change`
// where given. False for another pixel format or size, or a change of packed pixels.
bool WriteYuy2Picture(const AVFrame& picture, int32_t width, int32_t height, uint8_t* yuy2,
                      const YuvMatrixChange* change = nullptr);

}  // namespace znsshot::sources
