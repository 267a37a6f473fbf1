// yuy2_picture_bands.cpp: a picture of a YUY2 frame scaled from a ring of freshly converted rows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "box_stretch_rows.h"
#include "image_size.h"
#include "row_kernels.h"
#include "yuy2_picture_routes.h"

namespace {

using namespace pixel_detail;

// A picture row reads at most four distinct rows; the others keep rows the next picture rows share
// (below a row step of 4) while they are still in the cache.
constexpr int kRingRows = 8;

// The work buffer's rows as the scaler reaches them: each converted once, into the ring slot of
// the lowest row the current picture row does not read (rows only move forward). A row the frame
// lacks is the black row.
class ConvertedRows final : public BoxSourceRows {
 public:
  // `storage` holds kRingRows + 1 rows of the work buffer's width, the last one black.
  ConvertedRows(const YUY2Frame& frame, BYTE* storage)
      : m_frame(frame),
        m_srcRowBytes(RowBytes(frame.width, 2)),
        m_rowBytes(RowBytes(frame.width, 3)),
        m_storage(storage),
        m_convertRow(SelectedConvertYUY2ToBGR24Row()) {
    std::fill(std::begin(m_held), std::end(m_held), ptrdiff_t{-1});
    std::memset(Slot(kRingRows), 0, static_cast<size_t>(m_rowBytes));
  }

  SampleRows Fetch(const ptrdiff_t (&rows)[4]) override {
    SampleRows sample;
    for (int k = 0; k < 4; ++k)
      sample.row[k] = k > 0 && rows[k] == rows[k - 1] ? sample.row[k - 1] : Row(rows[k], rows);
    return sample;
  }

 private:
  BYTE* Slot(int slot) const { return m_storage + slot * m_rowBytes; }

  const BYTE* Row(ptrdiff_t y, const ptrdiff_t (&wanted)[4]) {
    const ptrdiff_t source = m_frame.order == RowOrder::kReversed ? m_frame.height - 1 - y : y;
    if (source >= m_frame.rows) return Slot(kRingRows);
    for (int slot = 0; slot < kRingRows; ++slot)
      if (m_held[slot] == y) return Slot(slot);
    int free = -1;
    for (int slot = 0; slot < kRingRows; ++slot) {
      const bool read = std::find(std::begin(wanted), std::end(wanted), m_held[slot]) != std::end(wanted);
      if (!read && (free < 0 || m_held[slot] < m_held[free])) free = slot;
    }
    m_convertRow(m_frame.pPixels + source * m_srcRowBytes, Slot(free),
                 static_cast<size_t>(m_frame.width) / 2);
    m_held[free] = y;
    return Slot(free);
  }

  const YUY2Frame& m_frame;
  ptrdiff_t m_srcRowBytes;
  ptrdiff_t m_rowBytes;
  BYTE* m_storage;
  ConvertYUY2ToBGR24RowFn m_convertRow;
  ptrdiff_t m_held[kRingRows];  // the work row each slot holds, -1 for none
};

}  // namespace

namespace pixel_detail {

HRESULT MakePictureInBands(const YUY2PictureJob& job) {
  const ptrdiff_t rowBytes = RowBytes(job.frame.width, 3);
  if (rowBytes > PTRDIFF_MAX / (kRingRows + 1)) return E_OUTOFMEMORY;
  const size_t bytes = static_cast<size_t>(rowBytes) * (kRingRows + 1);
  std::unique_ptr<BYTE[]> storage(new (std::nothrow) BYTE[bytes]);
  if (!storage) return E_OUTOFMEMORY;
  ConvertedRows rows(job.frame, storage.get());
  BoxStretchBGR24FromRows(rows, job.frame.width, job.frame.height, job.pDst, job.width, job.height,
                          job.dstBytes);
  return S_OK;
}

}  // namespace pixel_detail
