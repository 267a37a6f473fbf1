// yuy2_picture_samples.cpp: a picture of a YUY2 frame converting only the samples its box grid
// averages, for the reductions where that is less work than converting the rows they lie in.
#include <cstdint>

#include "image_size.h"
#include "row_kernels.h"
#include "yuy2_picture_routes.h"

namespace {

using namespace pixel_detail;

constexpr LONG kMaxSampledWidth = 65535;  // 16.16 positions in 32 bits

int64_t Step(LONG size, LONG pictureSize) {
  return (static_cast<int64_t>(size) << 16) / pictureSize;
}

}  // namespace

namespace pixel_detail {

// The bands convert column step x min(row step, 4) frame pixels per picture pixel (every row below a
// row step of 4, four per picture row from it on), then sum 16 samples; this route converts the 16
// samples one by one, about two row pixels' conversion each. The picture bench's cost curve puts
// the crossing at about 32 frame pixels per picture pixel: a column step of 8 at row steps of 4 or
// more (3840 x 2160 to 384 x 216, a step of 10: 16.7 ns a picture pixel against 21; to 640 x 360, a
// step of 6: 15.4 against 12.5), a column step of 16 at a row step of 2. The block route, chosen
// before this one, takes whole steps of 8 for 24-bit pictures.
bool ColumnSamplesPay(const YUY2PictureJob& job) {
  if (job.frame.width > kMaxSampledWidth) return false;
  const int64_t columnStep = Step(job.frame.width, job.width), rowStep = Step(job.frame.height, job.height);
  const int64_t rowsConverted = rowStep < (int64_t{4} << 16) ? rowStep : int64_t{4} << 16;
  return (columnStep >> 8) * (rowsConverted >> 8) >= (int64_t{32} << 16);  // 8.8 x 8.8 against 16.16
}

HRESULT MakePictureFromColumnSamples(const YUY2PictureJob& job) {
  const YUY2Frame& frame = job.frame;
  if (frame.width > kMaxSampledWidth) return E_INVALIDARG;
  const uint32_t columnStep = static_cast<uint32_t>(Step(frame.width, job.width));
  const int64_t rowStep = Step(frame.height, job.height), rowQuarter = rowStep / 4;
  const ptrdiff_t srcRowBytes = RowBytes(frame.width, 2), dstRowBytes = RowBytes(job.width, job.dstBytes);
  const AverageYUY2SamplesRowFn averageRow = SelectedAverageYUY2SamplesRow();
  for (LONG j = 0; j < job.height; ++j) {
    SampleRows sampled;
    for (int k = 0; k < 4; ++k) {
      const int64_t workRow = (j * rowStep + k * rowQuarter) >> 16;
      const int64_t row = frame.order == RowOrder::kReversed ? frame.height - 1 - workRow : workRow;
      sampled.row[k] = row < frame.rows ? frame.pPixels + row * srcRowBytes : nullptr;  // null: black
    }
    averageRow(sampled, columnStep, job.pDst + j * dstRowBytes, job.width, job.dstBytes);
  }
  return S_OK;
}

}  // namespace pixel_detail
