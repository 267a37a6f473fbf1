// box_stretch.cpp: the 4 x 4 box-average scaler for 32-bit and 24-bit pixels.
#include "pixel/box_stretch.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "image_size.h"

namespace {

using namespace pixel_detail;

// One axis of the sample grid in 16.16 fixed point. 64 bits hold srcSize << 16 for every LONG size.
struct GridAxis {
  int64_t step;
  int64_t quarter;

  GridAxis(LONG srcSize, LONG dstSize)
      : step((static_cast<int64_t>(srcSize) << 16) / dstSize), quarter(step / 4) {}

  // Source index of sample k (0..3) of destination index i.
  ptrdiff_t Sample(ptrdiff_t i, int k) const {
    return static_cast<ptrdiff_t>((i * step + k * quarter) >> 16);
  }
};

// Pixel words of a source pixel: its bytes widened to 16 bits (a 24-bit pixel gets a zero fourth).
template <int kBytes>
__m128i LoadPixelWords(const BYTE* p) {
  uint32_t value = 0;
  std::memcpy(&value, p, kBytes);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(value)), _mm_setzero_si128());
}

// The destination pixel from the 16-sample sum held in the low four words of sum.
template <int kSrcBytes, int kDstBytes>
void StoreAverage(__m128i sum, const BYTE* firstSample, BYTE* pDst) {
  const __m128i average = _mm_srli_epi16(sum, 4);  // at most 16 x 255 >> 4 = 255
  uint32_t value = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(average, average)));
  if constexpr (kDstBytes == 4) {
    const uint32_t alpha = kSrcBytes == 4 ? firstSample[3] : 0;
    value = (value & 0x00FFFFFFu) | alpha << 24;
  }
  std::memcpy(pDst, &value, kDstBytes);
}

struct SampleRows {
  const BYTE* row[4];
};

// Byte-wise sums of the four rows over [offset, offset + bytes), one 16-bit word per source byte.
// Even and odd bytes are summed apart in 16-bit lanes, then interleaved back into byte order.
void SumFourRows(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  ptrdiff_t b = 0;
  for (; b + 16 <= bytes; b += 16) {
    __m128i even = _mm_setzero_si128();
    __m128i odd = _mm_setzero_si128();
    for (const BYTE* row : rows.row) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset + b));
      even = _mm_add_epi16(even, _mm_and_si128(v, lowBytes));
      odd = _mm_add_epi16(odd, _mm_srli_epi16(v, 8));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + b), _mm_unpacklo_epi16(even, odd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + b + 8), _mm_unpackhi_epi16(even, odd));
  }
  for (; b < bytes; ++b) {
    const ptrdiff_t at = offset + b;
    sums[b] = static_cast<uint16_t>(rows.row[0][at] + rows.row[1][at] + rows.row[2][at] + rows.row[3][at]);
  }
}

template <int kSrcBytes, int kDstBytes>
class BoxScaler {
 public:
  // Words for the column sums of one block; the last pixel's 8-byte load reaches one word past its
  // sums, hence the slack (only the ignored fourth lane sees it).
  static constexpr ptrdiff_t kChunkBytes = 8192;
  static constexpr ptrdiff_t kSumWords = kChunkBytes + 8;

  BoxScaler(LONG srcWidth, LONG srcHeight, LONG dstWidth, LONG dstHeight)
      : columns_(srcWidth, dstWidth), rows_(srcHeight, dstHeight), dstWidth_(dstWidth) {
    // A block of n destination pixels spans fewer than n x step + 2 source columns.
    const int64_t fit = ((kChunkPixels - 2) << 16) / (columns_.step > 0 ? columns_.step : 1);
    blockPixels_ = static_cast<ptrdiff_t>(fit < dstWidth_ ? fit : dstWidth_);
  }

  ptrdiff_t SourceRow(ptrdiff_t j, int k) const { return rows_.Sample(j, k); }

  void ScaleRow(const SampleRows& rows, BYTE* pDst, uint16_t* sums) const {
    // Up to 8 source pixels per destination pixel, summing whole column runs beats picking samples.
    if (columns_.step < (int64_t{8} << 16)) {
      ScaleRowFromColumnSums(rows, pDst, sums);
    } else {
      ScaleRowBySamples(rows, pDst);
    }
  }

 private:
  static constexpr ptrdiff_t kChunkPixels = kChunkBytes / kSrcBytes;

  void ScaleRowFromColumnSums(const SampleRows& rows, BYTE* pDst, uint16_t* sums) const {
    const int64_t step = columns_.step, quarter = columns_.quarter;
    for (ptrdiff_t i = 0; i < dstWidth_;) {
      const ptrdiff_t end = i + blockPixels_ < dstWidth_ ? i + blockPixels_ : dstWidth_;
      const ptrdiff_t first = columns_.Sample(i, 0);
      SumFourRows(rows, first * kSrcBytes, (columns_.Sample(end - 1, 3) - first + 1) * kSrcBytes, sums);
      const int64_t origin = int64_t{first} << 16;
      for (int64_t at = i * step - origin; i < end; ++i, at += step) {
        const ptrdiff_t c0 = static_cast<ptrdiff_t>(at >> 16);
        const ptrdiff_t c1 = static_cast<ptrdiff_t>((at + quarter) >> 16);
        const ptrdiff_t c2 = static_cast<ptrdiff_t>((at + 2 * quarter) >> 16);
        const ptrdiff_t c3 = static_cast<ptrdiff_t>((at + 3 * quarter) >> 16);
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(LoadSumWords(sums + c0 * kSrcBytes), LoadSumWords(sums + c1 * kSrcBytes)),
            _mm_add_epi16(LoadSumWords(sums + c2 * kSrcBytes), LoadSumWords(sums + c3 * kSrcBytes)));
        StoreAverage<kSrcBytes, kDstBytes>(sum, rows.row[0] + (first + c0) * kSrcBytes, pDst + i * kDstBytes);
      }
    }
  }

  static __m128i LoadSumWords(const uint16_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }

  void ScaleRowBySamples(const SampleRows& rows, BYTE* pDst) const {
    for (ptrdiff_t i = 0; i < dstWidth_; ++i) {
      __m128i sum = _mm_setzero_si128();
      for (int k = 0; k < 4; ++k) {
        const ptrdiff_t at = columns_.Sample(i, k) * kSrcBytes;
        for (const BYTE* row : rows.row) sum = _mm_add_epi16(sum, LoadPixelWords<kSrcBytes>(row + at));
      }
      StoreAverage<kSrcBytes, kDstBytes>(sum, rows.row[0] + columns_.Sample(i, 0) * kSrcBytes,
                                         pDst + i * kDstBytes);
    }
  }

  GridAxis columns_;
  GridAxis rows_;
  ptrdiff_t dstWidth_;
  ptrdiff_t blockPixels_;
};

template <int kSrcBytes, int kDstBytes>
HRESULT Stretch(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst, LONG dstWidth,
                LONG dstHeight) {
  if (pSrc == nullptr || pDst == nullptr) return E_POINTER;
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return E_INVALIDARG;
  const int64_t stride = srcStride;
  if ((stride < 0 ? -stride : stride) < RowBytes(srcWidth, kSrcBytes)) return E_INVALIDARG;

  using Scaler = BoxScaler<kSrcBytes, kDstBytes>;
  const Scaler scaler(srcWidth, srcHeight, dstWidth, dstHeight);
  alignas(16) uint16_t sums[Scaler::kSumWords] = {};
  const ptrdiff_t dstRowBytes = RowBytes(dstWidth, kDstBytes);
  for (ptrdiff_t j = 0; j < dstHeight; ++j) {
    SampleRows rows;
    for (int k = 0; k < 4; ++k)
      rows.row[k] = pSrc + scaler.SourceRow(j, k) * static_cast<ptrdiff_t>(srcStride);
    scaler.ScaleRow(rows, pDst + j * dstRowBytes, sums);
  }
  return S_OK;
}

}  // namespace

HRESULT BoxStretch32(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst,
                     LONG dstWidth, LONG dstHeight) {
  return Stretch<4, 4>(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight);
}

HRESULT BoxStretchBGR24(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst,
                        LONG dstWidth, LONG dstHeight) {
  return Stretch<3, 3>(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight);
}

HRESULT BoxStretchBGR24ToBGRA32(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst,
                                LONG dstWidth, LONG dstHeight) {
  return Stretch<3, 4>(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight);
}
