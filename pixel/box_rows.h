// box_rows.h: the box scaler's vertical pass, four sampled rows summed byte by byte, per instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace pixel_detail {

struct SampleRows {
  const BYTE* row[4];
};

// sums[b] = the four rows' bytes at offset + b added up, for b in [0, bytes); 4 x 255 fits a word.
using SumFourRowsFn = void (*)(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums);

void SumFourRows_SSE2(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums);
void SumFourRows_AVX2(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums);

// The AVX2 pass where the processor and the system support it, the SSE2 one (baseline) elsewhere.
SumFourRowsFn SelectedSumFourRows();

}  // namespace pixel_detail
