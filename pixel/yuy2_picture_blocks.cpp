// yuy2_picture_blocks.cpp: a picture whose pixels average whole blocks of n columns of the rows the
// box grid samples, each picture row converted and averaged straight from those YUY2 rows.
#include <cstdint>
#include <memory>
#include <new>

#include "image_size.h"
#include "row_kernels.h"
#include "yuy2_picture_routes.h"

namespace {

using namespace pixel_detail;

int64_t Step(LONG source, LONG picture) {
  return (static_cast<int64_t>(source) << 16) / picture;
}

}  // namespace

namespace pixel_detail {

// A column step of exactly n pixels samples n i, n i + n/4, ...: for n 4 each of the n columns once,
// for n 2 each twice, for n 8 the even ones (beyond 8 the columns read are too few for converting
// every one to pay). From a row step of 2 on, neighbouring picture rows share at most one row, so
// converting each picture row's rows afresh costs little more than converting the frame once.
int WholeBlockSide(const YUY2PictureJob& job) {
  if (job.dstBytes != 3 || !Supports(CurrentProcessorFeatures(), InstructionSet::kAVX2)) return 0;
  if (Step(job.frame.height, job.height) < (int64_t{2} << 16)) return 0;
  const int64_t columns = Step(job.frame.width, job.width);
  for (int n : {2, 4, 8}) {
    if (columns == int64_t{n} << 16) return n;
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
  const int64_t step = Step(frame.height, job.height), quarter = step / 4;
  for (int64_t j = 0; j < job.height; ++j) {
    // The grid's rows in order, each once with the number of its samples.
    YUY2BlockRows rows = {};
    int64_t last = -1;
    for (int k = 0; k < 4; ++k) {
      const int64_t y = (j * step + k * quarter) >> 16;
      if (y == last) {
        ++rows.weight[rows.count - 1];
        continue;
      }
      last = y;
      const int64_t source = frame.order == RowOrder::kReversed ? frame.height - 1 - y : y;
      rows.row[rows.count] = source < frame.rows ? frame.pPixels + source * srcRowBytes : black.get();
      rows.weight[rows.count++] = 1;
    }
    averageRow(rows, n, job.pDst + j * dstRowBytes, static_cast<size_t>(job.width));
  }
  return S_OK;
}

}  // namespace pixel_detail
