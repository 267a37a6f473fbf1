// yuy2_colour.h: YUY2 of another matrix or of full range brought to BT.601 limited range, the
// snapshot filter's own, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/basic_types.h"

// Fixed point, 14 fraction bits. A pair's chroma comes from its own chroma alone, since grey stays
// grey under every matrix; each luma from its own luma and the pair's chroma.
struct Yuy2ColourChange {
  int32_t lumaBlack = 16;  // the source's luma of black
  int32_t lumaFromLuma = 0, lumaFromCb = 0, lumaFromCr = 0;
  int32_t cbFromCb = 0, cbFromCr = 0, crFromCb = 0, crFromCr = 0;
};

// The change from a matrix of luma weights (red, blue), in full or limited range, to BT.601
// limited; none when the source is that already.
std::optional<Yuy2ColourChange> ColourChangeToBt601Limited(double lumaRed, double lumaBlue, bool fullRange);

// `pairs` pairs of Y0 U Y1 V, each value rounded and held to 0..255.
void ChangeYuy2Colours(BYTE* row, size_t pairs, const Yuy2ColourChange& change);
