// yuy2_picture.h: a display chain's picture written as the rows of a YUY2 frame (Linux).
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace znsshot::sources {

// Writes the width x height picture (8-bit 4:2:0 or 4:2:2 planes, or packed YUY2) as rows of
// width * 2 bytes (width even) from `yuy2` on, and not a byte further; the planes' chroma goes to each
// pair as it is, a 4:2:0 chroma row to both of its rows. False for another pixel format or size.
bool WriteYuy2Picture(const AVFrame& picture, int32_t width, int32_t height, uint8_t* yuy2);

}  // namespace znsshot::sources
