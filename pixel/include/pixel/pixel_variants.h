// pixel_variants.h: every variant of every kernel family, as tables that tests and benchmarks iterate
// and that the choice of a family's kernel reads; a new variant is one row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pixel/processor_features.h"
#include "pixel/yuy2_to_argb.h"
#include "platform/basic_types.h"

enum class InstructionSet {
  kPortable,
  kMMX,   // with SSE's integer shuffle: level 2 and above
  kSSE2,  // level 3 and above
  kAVX2,
};

bool Supports(const ProcessorFeatures& features, InstructionSet instructionSet);

template <typename Function>
struct PixelVariant {
  const char* name;  // the function's own name
  Function function;
  InstructionSet instructionSet;

  // Whether this processor runs it.
  bool Supported() const { return Supports(DetectedProcessorFeatures(), instructionSet); }
};

// The box scaler's vertical pass: sums[b] = the four rows' bytes at offset + b added up, for b in
// [0, bytes); 4 x 255 fits a word.
struct SampleRows {
  const BYTE* row[4];
};
using SumFourRowsFn = void (*)(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums);

// One row of ARGB pixels packed to B, G, R bytes.
using PackARGBToBGR24RowFn = void (*)(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width);

// One row of YUY2 pairs straight to B, G, R bytes: the bytes of the ARGB conversion without alpha.
using ConvertYUY2ToBGR24RowFn = void (*)(const BYTE* pSrc, BYTE* pDst, size_t pairs);

// Box averages straight from YUY2 rows at a column step of n (2, 4 or 8): destination pixel i (3
// bytes) is, per colour byte, the sum over the rows of weight times the exact colours
// (ConvertYUY2ToBGR24's bytes) of the grid's columns n i + k n / 4 (k = 0..3), shifted right by 4.
// The weights (how often the box grid samples each row) add up to 4.
struct YUY2BlockRows {
  const BYTE* row[4];
  BYTE weight[4];
  int count;
};
using AverageYUY2BlocksRowFn = void (*)(const YUY2BlockRows& rows, int n, BYTE* pDst, size_t pixels);
// One picture row of the box grid (box_stretch.h) straight from four YUY2 rows: picture pixel i converts
// the samples at columns (i x step + k x (step / 4)) >> 16, k = 0..3, of each row and writes their
// average as B, G, R bytes, and a 0 after them for dstBytes 4; the bytes of converting the rows whole,
// then box-averaging. A null row is a black one. Positions are 16.16 in 32 bits, so the rows are
// narrower than 65536 pixels; they hold whole pairs.
using AverageYUY2SamplesRowFn = void (*)(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width,
                                         int dstBytes);

// The rows of the conversions to YUY2, `pairs` pairs of pixels each: RGB24 or RGB32 (B, G, R first)
// to YUY2 with each pair's chroma from its mean colour; UYVY to YUY2 order; a Y row with its NV12
// U, V row, or with its U row and V row, interleaved.
using ConvertRGBToYUY2RowFn = void (*)(const BYTE* pSrc, BYTE* pDst, size_t pairs);
using RepackUYVYToYUY2RowFn = void (*)(const BYTE* pSrc, BYTE* pDst, size_t pairs);
using InterleaveNV12ToYUY2RowFn = void (*)(const BYTE* pY, const BYTE* pUV, BYTE* pDst, size_t pairs);
using InterleavePlanarToYUY2RowFn = void (*)(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pDst,
                                             size_t pairs);
// A limited-range picture's change of YUV matrix, in 14-bit fixed point on u = U - 128, v = V - 128:
// each Y gains (yu u + yv v + 2^13) >> 14 of its pair's chroma; U becomes 128 + (uu u + uv v + 2^13)
// >> 14 and V 128 + (vu u + vv v + 2^13) >> 14; every byte clipped to 0..255.
struct YuvMatrixChange {
  int16_t yu, yv, uu, uv, vu, vv;
};
// A Y row, or two that share their chroma (4:2:0), with its U row and V row interleaved, the matrix
// changed on the way; pY2 and pDst2 are null for one row.
struct PlanarRows {
  const BYTE* pY;
  const BYTE* pY2;
  const BYTE* pU;
  const BYTE* pV;
  BYTE* pDst;
  BYTE* pDst2;
};
using ChangePlanarMatrixToYUY2RowFn = void (*)(const PlanarRows& rows, size_t pairs,
                                               const YuvMatrixChange& change);

// Each family slowest first. The YUY2-to-ARGB variant is not chosen from its table but by the
// level's own (ColorConverterForLevel); the other families run their fastest supported row.
std::span<const PixelVariant<PFN_CONVERT_YUY2_TO_ARGB>> YUY2ToARGBVariants();
std::span<const PixelVariant<ConvertYUY2ToBGR24RowFn>> ConvertYUY2ToBGR24RowVariants();
std::span<const PixelVariant<PackARGBToBGR24RowFn>> PackARGBToBGR24RowVariants();
std::span<const PixelVariant<AverageYUY2BlocksRowFn>> AverageYUY2BlocksRowVariants();
std::span<const PixelVariant<SumFourRowsFn>> SumFourRowsVariants();
std::span<const PixelVariant<AverageYUY2SamplesRowFn>> AverageYUY2SamplesRowVariants();
std::span<const PixelVariant<ConvertRGBToYUY2RowFn>> ConvertRGB24ToYUY2RowVariants();
std::span<const PixelVariant<ConvertRGBToYUY2RowFn>> ConvertRGB32ToYUY2RowVariants();
std::span<const PixelVariant<RepackUYVYToYUY2RowFn>> RepackUYVYToYUY2RowVariants();
std::span<const PixelVariant<InterleaveNV12ToYUY2RowFn>> InterleaveNV12ToYUY2RowVariants();
std::span<const PixelVariant<InterleavePlanarToYUY2RowFn>> InterleavePlanarToYUY2RowVariants();
std::span<const PixelVariant<ChangePlanarMatrixToYUY2RowFn>> ChangePlanarMatrixToYUY2RowVariants();

// The last variant the features support, or the first where none is (SSE2, the x86-64 baseline).
template <typename Function>
const PixelVariant<Function>& FastestVariant(std::span<const PixelVariant<Function>> variants,
                                             const ProcessorFeatures& features) {
  for (size_t i = variants.size(); i-- > 1;) {
    if (Supports(features, variants[i].instructionSet)) return variants[i];
  }
  return variants.front();
}
