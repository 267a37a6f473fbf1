// pixel_variants.cpp: the variant tables and the choice of each family's kernel.
#include "pixel/pixel_variants.h"

#include "row_kernels.h"

namespace {

using namespace pixel_detail;

// The row order in these tables is part of the logic: FastestVariant walks from the last row down
// to index 1 and takes the first supported one, so a faster variant must stand below the slower
// ones. The tables have static storage, which keeps the spans handed out below valid for the whole
// run.
constexpr PixelVariant<PFN_CONVERT_YUY2_TO_ARGB> kYUY2ToARGB[] = {
    {"ConvertYUY2ToARGB_Reference", ConvertYUY2ToARGB_Reference, InstructionSet::kPortable},
    {"ConvertYUY2ToARGB_MMX", ConvertYUY2ToARGB_MMX, InstructionSet::kMMX},
    {"ConvertYUY2ToARGB_SSE2", ConvertYUY2ToARGB_SSE2, InstructionSet::kSSE2},
};

// With no portable row, the SSE2 entry is the fallback: FastestVariant returns index 0 without
// testing it, even for a feature set whose level is below 3.
constexpr PixelVariant<ConvertYUY2ToBGR24RowFn> kConvertYUY2ToBGR24Row[] = {
    {"ConvertYUY2ToBGR24Row_SSE2", ConvertYUY2ToBGR24Row_SSE2, InstructionSet::kSSE2},
    {"ConvertYUY2ToBGR24Row_AVX2", ConvertYUY2ToBGR24Row_AVX2, InstructionSet::kAVX2},
};

// There is no SSE2 form here, so a processor at level 3 or 4 without AVX2 runs the reference.
constexpr PixelVariant<AverageYUY2BlocksRowFn> kAverageYUY2BlocksRow[] = {
    {"AverageYUY2BlocksRow_Reference", AverageYUY2BlocksRow_Reference, InstructionSet::kPortable},
    {"AverageYUY2BlocksRow_AVX2", AverageYUY2BlocksRow_AVX2, InstructionSet::kAVX2},
};

constexpr PixelVariant<PackARGBToBGR24RowFn> kPackARGBToBGR24Row[] = {
    {"PackARGBToBGR24Row_SSE2", PackARGBToBGR24Row_SSE2, InstructionSet::kSSE2},
    {"PackARGBToBGR24Row_AVX2", PackARGBToBGR24Row_AVX2, InstructionSet::kAVX2},
};

// As in the two-row tables above, only the AVX2 entry is tested; whenever that test fails, the
// SSE2 entry is returned untested.
constexpr PixelVariant<SumFourRowsFn> kSumFourRows[] = {
    {"SumFourRows_SSE2", SumFourRows_SSE2, InstructionSet::kSSE2},
    {"SumFourRows_AVX2", SumFourRows_AVX2, InstructionSet::kAVX2},
};

// With level 4 and no AVX2, the search rejects index 2, accepts index 1 and returns the SSE2 row.
// At level 2 it rejects both and falls back to the reference.
constexpr PixelVariant<AverageYUY2SamplesRowFn> kAverageYUY2SamplesRow[] = {
    {"AverageYUY2SamplesRow_Reference", AverageYUY2SamplesRow_Reference, InstructionSet::kPortable},
    {"AverageYUY2SamplesRow_SSE2", AverageYUY2SamplesRow_SSE2, InstructionSet::kSSE2},
    {"AverageYUY2SamplesRow_AVX2", AverageYUY2SamplesRow_AVX2, InstructionSet::kAVX2},
};

// With a single row the search loop never enters its body (1 > 1 is false), so the reference is
// returned whatever the features are.
constexpr PixelVariant<ConvertRGBToYUY2RowFn> kConvertRGB24ToYUY2Row[] = {
    {"ConvertRGB24ToYUY2Row_Reference", ConvertRGB24ToYUY2Row_Reference, InstructionSet::kPortable},
};

// Kept apart from the 24-bit table although the function type is the same, because the bytes per
// source pixel differ and a kernel cannot tell them from its arguments.
constexpr PixelVariant<ConvertRGBToYUY2RowFn> kConvertRGB32ToYUY2Row[] = {
    {"ConvertRGB32ToYUY2Row_Reference", ConvertRGB32ToYUY2Row_Reference, InstructionSet::kPortable},
    {"ConvertRGB32ToYUY2Row_SSE2", ConvertRGB32ToYUY2Row_SSE2, InstructionSet::kSSE2},
};

constexpr PixelVariant<RepackUYVYToYUY2RowFn> kRepackUYVYToYUY2Row[] = {
    {"RepackUYVYToYUY2Row_Reference", RepackUYVYToYUY2Row_Reference, InstructionSet::kPortable},
    {"RepackUYVYToYUY2Row_SSE2", RepackUYVYToYUY2Row_SSE2, InstructionSet::kSSE2},
};

constexpr PixelVariant<InterleaveNV12ToYUY2RowFn> kInterleaveNV12ToYUY2Row[] = {
    {"InterleaveNV12ToYUY2Row_Reference", InterleaveNV12ToYUY2Row_Reference, InstructionSet::kPortable},
    {"InterleaveNV12ToYUY2Row_SSE2", InterleaveNV12ToYUY2Row_SSE2, InstructionSet::kSSE2},
};

constexpr PixelVariant<InterleavePlanarToYUY2RowFn> kInterleavePlanarToYUY2Row[] = {
    {"InterleavePlanarToYUY2Row_Reference", InterleavePlanarToYUY2Row_Reference, InstructionSet::kPortable},
    {"InterleavePlanarToYUY2Row_SSE2", InterleavePlanarToYUY2Row_SSE2, InstructionSet::kSSE2},
};

// SelectedToYUY2Rows does not carry this family, so a row added here leaves its result unchanged.
constexpr PixelVariant<ChangePlanarMatrixToYUY2RowFn> kChangePlanarMatrixToYUY2Row[] = {
    {"ChangePlanarMatrixToYUY2Row_Reference", ChangePlanarMatrixToYUY2Row_Reference, InstructionSet::kPortable},
    {"ChangePlanarMatrixToYUY2Row_SSE2", ChangePlanarMatrixToYUY2Row_SSE2, InstructionSet::kSSE2},
    {"ChangePlanarMatrixToYUY2Row_AVX2", ChangePlanarMatrixToYUY2Row_AVX2, InstructionSet::kAVX2},
};

// Function is deduced from the span type, which is why callers pass an accessor's result; a bare
// array would not deduce. The features are read anew on each call and nothing is cached, so a
// ProcessorFeaturesOverride affects the next selection but not a pointer already fetched.
// PixelVariant::Supported differs: it asks for the detected features and ignores overrides.
template <typename Function>
Function Selected(std::span<const PixelVariant<Function>> variants) {
  return FastestVariant(variants, CurrentProcessorFeatures()).function;
}

}  // namespace

bool Supports(const ProcessorFeatures& features, InstructionSet instructionSet) {
  switch (instructionSet) {
    case InstructionSet::kPortable:
      return true;
    case InstructionSet::kMMX:
      // Level 1, plain MMX, is not enough, because these kernels also use the integer shuffle that
      // came with SSE.
      return features.level >= 2;
    case InstructionSet::kSSE2:
      return features.level >= 3;
    case InstructionSet::kAVX2:
      // Independent of the level: a feature set with level 0 and avx2 true still gets the AVX2
      // rows, so an override meant to force SSE2 has to clear this flag.
      return features.avx2;
  }
  // Reached only by a value without a case above. A new instruction set therefore counts as
  // unsupported until it gets its own case, and its rows are passed over unless they stand first
  // in their table.
  return false;
}

// The array converts to a span that carries its length, so adding a row to a table needs no change
// here or in the accessors that follow.
std::span<const PixelVariant<PFN_CONVERT_YUY2_TO_ARGB>> YUY2ToARGBVariants() {
  return kYUY2ToARGB;
}
std::span<const PixelVariant<ConvertYUY2ToBGR24RowFn>> ConvertYUY2ToBGR24RowVariants() {
  return kConvertYUY2ToBGR24Row;
}
std::span<const PixelVariant<PackARGBToBGR24RowFn>> PackARGBToBGR24RowVariants() {
  return kPackARGBToBGR24Row;
}
std::span<const PixelVariant<AverageYUY2BlocksRowFn>> AverageYUY2BlocksRowVariants() {
  return kAverageYUY2BlocksRow;
}
std::span<const PixelVariant<SumFourRowsFn>> SumFourRowsVariants() {
  return kSumFourRows;
}
std::span<const PixelVariant<AverageYUY2SamplesRowFn>> AverageYUY2SamplesRowVariants() {
  return kAverageYUY2SamplesRow;
}
std::span<const PixelVariant<ConvertRGBToYUY2RowFn>> ConvertRGB24ToYUY2RowVariants() {
  return kConvertRGB24ToYUY2Row;
}
std::span<const PixelVariant<ConvertRGBToYUY2RowFn>> ConvertRGB32ToYUY2RowVariants() {
  return kConvertRGB32ToYUY2Row;
}
std::span<const PixelVariant<RepackUYVYToYUY2RowFn>> RepackUYVYToYUY2RowVariants() {
  return kRepackUYVYToYUY2Row;
}
std::span<const PixelVariant<InterleaveNV12ToYUY2RowFn>> InterleaveNV12ToYUY2RowVariants() {
  return kInterleaveNV12ToYUY2Row;
}
std::span<const PixelVariant<InterleavePlanarToYUY2RowFn>> InterleavePlanarToYUY2RowVariants() {
  return kInterleavePlanarToYUY2Row;
}
std::span<const PixelVariant<ChangePlanarMatrixToYUY2RowFn>> ChangePlanarMatrixToYUY2RowVariants() {
  return kChangePlanarMatrixToYUY2Row;
}

namespace pixel_detail {

// The choice involves a table search, so callers do better to fetch the pointer once per image and
// reuse it for the rows, as the repack functions do.
SumFourRowsFn SelectedSumFourRows() {
  return Selected(SumFourRowsVariants());
}
PackARGBToBGR24RowFn SelectedPackARGBToBGR24Row() {
  return Selected(PackARGBToBGR24RowVariants());
}
ConvertYUY2ToBGR24RowFn SelectedConvertYUY2ToBGR24Row() {
  return Selected(ConvertYUY2ToBGR24RowVariants());
}
AverageYUY2BlocksRowFn SelectedAverageYUY2BlocksRow() {
  return Selected(AverageYUY2BlocksRowVariants());
}
AverageYUY2SamplesRowFn SelectedAverageYUY2SamplesRow() {
  return Selected(AverageYUY2SamplesRowVariants());
}
ToYUY2Rows SelectedToYUY2Rows() {
  // The initialisers are positional and must follow the member order of ToYUY2Rows. The first two
  // share one function type, so the compiler would accept them swapped and 24-bit rows would then
  // be read as 32-bit ones.
  return {Selected(ConvertRGB24ToYUY2RowVariants()), Selected(ConvertRGB32ToYUY2RowVariants()),
          Selected(RepackUYVYToYUY2RowVariants()), Selected(InterleaveNV12ToYUY2RowVariants()),
          Selected(InterleavePlanarToYUY2RowVariants())};
}

}  // namespace pixel_detail
