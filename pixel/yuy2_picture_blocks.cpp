// yuy2_picture_blocks.cpp: a picture that averages whole n x n blocks of the frame, each picture row
// converted and averaged straight from its n YUY2 rows.
#include <cstdint>
#include <memory>
#include <new>

#include "image_size.h"
#include "row_kernels.h"
#include "yuy2_picture_routes.h"

namespace {

using namespace pixel_detail;

// A step of exactly n source pixels on an axis: the grid samples n i, n i + n/4, ... (n 4: each of
// the n pixels once; n 2: each twice), so the 16 samples are the n x n block, the same weight each.
bool StepsBy(LONG source, LONG picture, int n) {
  return (static_cast<int64_t>(source) << 16) / picture == int64_t{n} << 16;
}

}  // namespace

namespace pixel_detail {

int WholeBlockSide(const YUY2PictureJob& job) {
  if (job.dstBytes != 3 || !Supports(CurrentProcessorFeatures(), InstructionSet::kAVX2)) return 0;
  for (int n : {2, 4}) {
    if (StepsBy(job.frame.width, job.width, n) && StepsBy(job.frame.height, job.height, n)) return n;
  }
  return 0;
}

HRESULT MakePictureFromBlocks(const YUY2PictureJob& job, int n) {
  const YUY2Frame& frame = job.frame;
  const ptrdiff_t srcRowBytes = RowBytes(frame.width, 2), dstRowBytes = RowBytes(job.width, 3);
  // A work row the frame lacks is black, which is the YUY2 pair (16, 128, 16, 128).
  std::unique_ptr<BYTE[]> black;
  if (frame.rows < frame.height) {
    black.reset(new (std::nothrow) BYTE[static_cast<size_t>(srcRowBytes)]);
    if (!black) return E_OUTOFMEMORY;
    for (ptrdiff_t b = 0; b < srcRowBytes; ++b) black[b] = b % 2 == 0 ? 16 : 128;
  }
  const AverageYUY2BlocksRowFn averageRow = SelectedAverageYUY2BlocksRow();
  for (LONG j = 0; j < job.height; ++j) {
    const BYTE* rows[4];
    for (int k = 0; k < n; ++k) {
      const LONG y = j * n + k;
      const LONG source = frame.order == RowOrder::kReversed ? frame.height - 1 - y : y;
      rows[k] = source < frame.rows ? frame.pPixels + source * srcRowBytes : black.get();
    }
    averageRow(rows, n, job.pDst + j * dstRowBytes, static_cast<size_t>(job.width));
  }
  return S_OK;
}

}  // namespace pixel_detail
