// box_stretch.cpp: the 4 x 4 box-average scaler for 32-bit and 24-bit pixels.
#include "pixel/box_stretch.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "box_stretch_rows.h"
#include "image_size.h"
#include "row_kernels.h"

namespace {

using namespace pixel_detail;

// One axis of the sample grid in 16.16 fixed point. 64 bits hold srcSize << 16 for every LONG size.
struct GridAxis {
  int64_t step;
  int64_t quarter;

  GridAxis(LONG srcSize, LONG dstSize)
      : step((static_cast<int64_t>(srcSize) << 16) / dstSize), quarter(step / 4) {}

  // A whole-number step repeats one sample pattern from index to index.
  bool WholeStep() const { return (step & 0xFFFF) == 0; }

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

// Writes averaged colour bytes (B, G, R in the low three bytes of value); a 32-bit destination
// takes the alpha of the grid's first sample, which is 0 for a 24-bit source.
template <int kSrcBytes, int kDstBytes>
void StorePixel(uint32_t value, const BYTE* firstSample, BYTE* pDst) {
  if constexpr (kDstBytes == 4) {
    const uint32_t alpha = kSrcBytes == 4 ? firstSample[3] : 0;
    value = (value & 0x00FFFFFFu) | alpha << 24;
  }
  std::memcpy(pDst, &value, kDstBytes);
}

// The destination pixel from the 16-sample sum held in the low four words of sum.
template <int kSrcBytes, int kDstBytes>
void StoreAverage(__m128i sum, const BYTE* firstSample, BYTE* pDst) {
  const __m128i average = _mm_srli_epi16(sum, 4);  // at most 16 x 255 >> 4 = 255
  StorePixel<kSrcBytes, kDstBytes>(
      static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(average, average))), firstSample, pDst);
}

template <int kSrcBytes, int kDstBytes>
class BoxScaler {
 public:
  // Words for the column sums of one block; the last pixel's 8-byte load reaches one word past its
  // sums, hence the slack (only the ignored fourth lane sees it).
  static constexpr ptrdiff_t kChunkBytes = 8192;
  static constexpr ptrdiff_t kSumWords = kChunkBytes + 8;

  // The work space of a row: one block's column sums and, for an enlargement, its column averages
  // (a pixel's word load reads a byte past them).
  struct Scratch {
    alignas(16) uint16_t sums[kSumWords];
    alignas(16) BYTE averages[kChunkBytes + 16];
  };

  BoxScaler(LONG srcWidth, LONG srcHeight, LONG dstWidth, LONG dstHeight)
      : m_columns(srcWidth, dstWidth),
        m_rows(srcHeight, dstHeight),
        m_dstWidth(dstWidth),
        m_sumFourRows(SelectedSumFourRows()) {
    // A block of n destination pixels spans fewer than n x step + 2 source columns.
    const int64_t fit = ((kChunkPixels - 2) << 16) / (m_columns.step > 0 ? m_columns.step : 1);
    m_blockPixels = static_cast<ptrdiff_t>(fit < m_dstWidth ? fit : m_dstWidth);
    // Whole steps 5 and 6 sample two pairs of neighbouring columns (0, 1, 3, 4 for step 6): one 8-byte
    // load per pair and row, and the columns between are never read. At step 4 every column is a
    // sample, and summing whole column runs is the quicker way.
    m_pairedColumns = m_columns.WholeStep() && m_columns.step > (int64_t{4} << 16) &&
                      m_columns.Sample(0, 1) == 1 && m_columns.Sample(0, 3) == m_columns.Sample(0, 2) + 1;
  }

  ptrdiff_t SourceRow(ptrdiff_t j, int k) const { return m_rows.Sample(j, k); }

  void ScaleRow(const SampleRows& rows, BYTE* pDst, Scratch& scratch) const {
    if (m_columns.step == kOneColumn && kSrcBytes == kDstBytes) {
      ScaleRowFromRowAverage(rows, pDst, scratch.sums);
    } else if (m_pairedColumns) {
      ScaleRowFromColumnPairs(rows, pDst);
    } else if (m_columns.step < (int64_t{8} << 16)) {
      // Up to 8 source pixels per destination pixel, summing whole column runs beats picking samples.
      ScaleRowFromColumnSums(rows, pDst, scratch);
    } else {
      ScaleRowBySamples(rows, pDst);
    }
  }

 private:
  static constexpr ptrdiff_t kChunkPixels = kChunkBytes / kSrcBytes;
  static constexpr int64_t kOneColumn = int64_t{1} << 16;

  // A step of one column samples column i four times for pixel i: the sum is 4 x the column's four
  // rows, so the average is that four-row sum shifted by 2 (AverageColumns), byte by byte across the
  // row; the alpha stays the first row's.
  void ScaleRowFromRowAverage(const SampleRows& rows, BYTE* pDst, uint16_t* sums) const {
    const ptrdiff_t bytes = m_dstWidth * kSrcBytes;
    for (ptrdiff_t b = 0; b < bytes; b += kChunkBytes) {
      const ptrdiff_t n = std::min(kChunkBytes, bytes - b);
      m_sumFourRows(rows, b, n, sums);
      AverageColumns(rows.row[0] + b, sums, n, pDst + b);
    }
  }

  // Where one destination pixel's inputs sit: its four samples' column sums and, for the alpha, the
  // source pixel of its first sample.
  struct PixelSamples {
    const uint16_t* sums[4];
    const BYTE* first;
  };

  void ScaleRowFromColumnSums(const SampleRows& rows, BYTE* pDst, Scratch& scratch) const {
    const int64_t step = m_columns.step, quarter = m_columns.quarter;
    uint16_t* sums = scratch.sums;
    for (ptrdiff_t i = 0; i < m_dstWidth;) {
      const ptrdiff_t end = i + m_blockPixels < m_dstWidth ? i + m_blockPixels : m_dstWidth;
      const ptrdiff_t first = m_columns.Sample(i, 0);
      const ptrdiff_t bytes = (m_columns.Sample(end - 1, 3) - first + 1) * kSrcBytes;
      m_sumFourRows(rows, first * kSrcBytes, bytes, sums);
      // A word of sums per source byte, so one offset serves both the sums and the source row.
      const BYTE* rowStart = rows.row[0] + first * kSrcBytes;
      const int64_t origin = int64_t{first} << 16;
      if (step < kOneColumn) {
        AverageColumns(rowStart, sums, bytes, scratch.averages);
        StoreEnlarged(i, end, origin, sums, scratch.averages, rowStart, pDst);
      } else if (step == 2 * kOneColumn) {
        StoreFromColumnPairSums(i, end, sums + Column(i * step - origin),
                                rowStart + Column(i * step - origin), pDst);
      } else if (step == 3 * kOneColumn) {
        StoreFromThreeColumnSums(i, end, sums + Column(i * step - origin),
                                 rowStart + Column(i * step - origin), pDst);
      } else if (step == 3 * kOneColumn / 2 && i % 2 == 0) {
        StoreFromThreeHalvesSums(i, end, sums + Column(i * step - origin),
                                 rowStart + Column(i * step - origin), pDst);
      } else if (m_columns.WholeStep()) {
        // A whole-number step repeats one sample pattern from pixel to pixel: fixed offsets from
        // the first sample, which moves by the step.
        const ptrdiff_t stride = Column(step);
        const ptrdiff_t offsets[4] = {0, Column(quarter), Column(2 * quarter), Column(3 * quarter)};
        const ptrdiff_t base = Column(i * step - origin) - i * stride;
        StorePixels(i, end, pDst, [&](ptrdiff_t n) {
          const ptrdiff_t at = base + n * stride;
          return PixelSamples{
              {sums + at, sums + at + offsets[1], sums + at + offsets[2], sums + at + offsets[3]},
              rowStart + at};
        });
      } else {
        StorePixels(i, end, pDst, [&](ptrdiff_t n) {
          const int64_t at = n * step - origin;
          return PixelSamples{{sums + Column(at), sums + Column(at + quarter),
                               sums + Column(at + 2 * quarter), sums + Column(at + 3 * quarter)},
                              rowStart + Column(at)};
        });
      }
      i = end;
    }
  }

  // Each byte's four-row sum shifted by 2, the alpha (which is not averaged) the first row's.
  static void AverageColumns(const BYTE* firstRow, const uint16_t* sums, ptrdiff_t bytes, BYTE* averages) {
    ptrdiff_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + b));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + b + 8));
      __m128i average = _mm_packus_epi16(_mm_srli_epi16(low, 2), _mm_srli_epi16(high, 2));
      if constexpr (kSrcBytes == 4) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(firstRow + b));
        average = _mm_or_si128(_mm_and_si128(average, ColourMask()), _mm_andnot_si128(ColourMask(), first));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(averages + b), average);
    }
    for (; b < bytes; ++b)
      averages[b] = kSrcBytes == 4 && b % 4 == 3 ? firstRow[b] : static_cast<BYTE>(sums[b] >> 2);
  }

  // Below a step of one column a pixel's samples lie in its first column c, or in c and c + 1. All
  // four in c (every pixel of a whole-number enlargement) average to c's four-row sum shifted by 2,
  // which AverageColumns made once for all of c's pixels; the others are summed as usual. A 24-bit
  // pixel is one word store whose fourth byte the next pixel overwrites, except at the row's end.
  void StoreEnlarged(ptrdiff_t i, ptrdiff_t end, int64_t origin, const uint16_t* sums, const BYTE* averages,
                     const BYTE* rowStart, BYTE* pDst) const {
    const int64_t step = m_columns.step, quarter = m_columns.quarter;
    if (kOneColumn % step == 0) {
      StoreRepeated(i, end, origin >> 16, averages, pDst);
      return;
    }
    // From this fraction of its first sample's column on, a pixel's last sample is in the next column.
    const int64_t reachesNextColumn = kOneColumn - 3 * quarter;
    for (ptrdiff_t n = i; n < end; ++n) {
      const int64_t at = n * step - origin;
      BYTE* out = pDst + n * kDstBytes;
      if ((at & 0xFFFF) >= reachesNextColumn) {
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(LoadSumWords(sums + Column(at)), LoadSumWords(sums + Column(at + quarter))),
            _mm_add_epi16(LoadSumWords(sums + Column(at + 2 * quarter)),
                          LoadSumWords(sums + Column(at + 3 * quarter))));
        StoreAverage<kSrcBytes, kDstBytes>(sum, rowStart + Column(at), out);
        continue;
      }
      uint32_t value;
      std::memcpy(&value, averages + Column(at), 4);
      if constexpr (kSrcBytes == 3 && kDstBytes == 4) value &= 0x00FFFFFFu;
      if (kDstBytes == 4 || n + 1 < m_dstWidth)
        std::memcpy(out, &value, 4);
      else
        std::memcpy(out, &value, 3);
    }
  }

  // A step of 1/r column (a whole-number enlargement) gives column c's average to pixels r c to
  // r c + r - 1, two pixels a store and with no arithmetic per pixel.
  void StoreRepeated(ptrdiff_t i, ptrdiff_t end, ptrdiff_t first, const BYTE* averages, BYTE* pDst) const {
    const ptrdiff_t factor = static_cast<ptrdiff_t>(kOneColumn / m_columns.step);
    const ptrdiff_t lastPixel = m_dstWidth - 1;
    ptrdiff_t n = i, column = first;  // pixel i is in column `first` (i / factor)
    // Whole columns whose last store stays inside the row: nothing to decide per pixel. The factor
    // is a power of two, so a column is whole pairs; 2, the commonest, is one store a column.
    auto wholeColumns = [&](auto pairsPerColumn) {
      if (i % factor != 0) return;
      for (; n + factor <= end && (kDstBytes == 4 || n + factor <= lastPixel); ++column) {
        const uint64_t two = TwoPixels(averages + (column - first) * kSrcBytes);
        for (ptrdiff_t t = 0; t < pairsPerColumn(); ++t, n += 2) std::memcpy(pDst + n * kDstBytes, &two, 8);
      }
    };
    if (factor == 2)
      wholeColumns([] { return ptrdiff_t{1}; });
    else
      wholeColumns([factor] { return factor / 2; });
    for (; n < end; ++column) {
      const ptrdiff_t runEnd = std::min((column + 1) * factor, end);
      const BYTE* average = averages + (column - first) * kSrcBytes;
      // Two pixels a store; a 24-bit pair's store reaches two bytes into the pixel after it.
      BYTE* out = pDst + n * kDstBytes;
      const uint64_t two = TwoPixels(average);
      for (; n + 2 <= runEnd && (kDstBytes == 4 || n + 2 <= lastPixel); n += 2, out += 2 * kDstBytes)
        std::memcpy(out, &two, 8);
      const uint32_t value = static_cast<uint32_t>(two);
      for (; n < runEnd; ++n, out += kDstBytes) {
        if (kDstBytes == 4 || n < lastPixel)
          std::memcpy(out, &value, 4);
        else
          std::memcpy(out, &value, 3);
      }
    }
  }

  // A column average as two destination pixels side by side (24-bit: in the low six bytes).
  static uint64_t TwoPixels(const BYTE* average) {
    uint32_t value;
    std::memcpy(&value, average, 4);
    if constexpr (kDstBytes == 4) {
      if constexpr (kSrcBytes == 3) value &= 0x00FFFFFFu;
      return uint64_t{value} << 32 | value;
    } else {
      return (value & 0xFFFFFFu) * 0x1000001ull;
    }
  }

  // A step of two columns samples columns 2i, 2i, 2i + 1, 2i + 1: twice the two columns' sums, which
  // one load holds side by side. `sums` and `source` are at pixel i's first column; the 24-bit
  // pixels' load reaches two words past the block's last column, into the sums' slack.
  static void StoreFromColumnPairSums(ptrdiff_t i, ptrdiff_t end, const uint16_t* sums, const BYTE* source,
                                      BYTE* pDst) {
    auto twice = [](const uint16_t* p) {
      const __m128i columns = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i pair = _mm_add_epi16(columns, _mm_srli_si128(columns, 2 * kSrcBytes));
      return _mm_add_epi16(pair, pair);
    };
    constexpr ptrdiff_t kStride = 2 * kSrcBytes;
    for (; i + 2 <= end; i += 2, sums += 2 * kStride, source += 2 * kStride)
      StoreTwoAverages(_mm_unpacklo_epi64(twice(sums), twice(sums + kStride)), source, source + kStride,
                       pDst + i * kDstBytes);
    if (i < end) StoreAverage<kSrcBytes, kDstBytes>(twice(sums), source, pDst + i * kDstBytes);
  }

  // A step of three columns samples columns 3i, 3i, 3i + 1, 3i + 2: three loads a pixel instead of
  // four. `sums` and `source` are at pixel i's first column; the last column's load reaches a word
  // past it, into the sums' slack.
  static void StoreFromThreeColumnSums(ptrdiff_t i, ptrdiff_t end, const uint16_t* sums, const BYTE* source,
                                       BYTE* pDst) {
    constexpr ptrdiff_t kStride = 3 * kSrcBytes;
    auto pixelSum = [](const uint16_t* p) {
      const __m128i first = LoadSumWords(p);
      return _mm_add_epi16(_mm_add_epi16(first, first),
                           _mm_add_epi16(LoadSumWords(p + kSrcBytes), LoadSumWords(p + 2 * kSrcBytes)));
    };
    for (; i + 2 <= end; i += 2, sums += 2 * kStride, source += 2 * kStride)
      StoreTwoAverages(_mm_unpacklo_epi64(pixelSum(sums), pixelSum(sums + kStride)), source, source + kStride,
                       pDst + i * kDstBytes);
    if (i < end) StoreAverage<kSrcBytes, kDstBytes>(pixelSum(sums), source, pDst + i * kDstBytes);
  }

  // A step of 1.5 columns from an even pixel 2m on: pixel 2m samples column 3m three times and 3m + 1
  // once, pixel 2m + 1 columns 3m + 1 and 3m + 2 twice each, so a pair is three columns' sums in
  // fixed proportions. `sums` and `source` are at pixel i's first column; the last column's load
  // reaches a word past it, into the sums' slack.
  static void StoreFromThreeHalvesSums(ptrdiff_t i, ptrdiff_t end, const uint16_t* sums, const BYTE* source,
                                       BYTE* pDst) {
    constexpr ptrdiff_t kStride = 3 * kSrcBytes;
    for (; i < end; i += 2, sums += kStride, source += kStride) {
      const __m128i first = LoadSumWords(sums), second = LoadSumWords(sums + kSrcBytes);
      const __m128i even = _mm_add_epi16(_mm_add_epi16(first, first), _mm_add_epi16(first, second));
      if (i + 1 == end) {
        StoreAverage<kSrcBytes, kDstBytes>(even, source, pDst + i * kDstBytes);
        break;
      }
      const __m128i pair = _mm_add_epi16(second, LoadSumWords(sums + 2 * kSrcBytes));
      StoreTwoAverages(_mm_unpacklo_epi64(even, _mm_add_epi16(pair, pair)), source, source + kSrcBytes,
                       pDst + i * kDstBytes);
    }
  }

  // Destination pixels [i, end) of a block, located by locate(n); two at a time in the low and
  // high halves of one register.
  template <typename Locate>
  static void StorePixels(ptrdiff_t i, ptrdiff_t end, BYTE* pDst, const Locate& locate) {
    for (; i + 2 <= end; i += 2) {
      const PixelSamples a = locate(i), b = locate(i + 1);
      const __m128i sum =
          _mm_add_epi16(_mm_add_epi16(LoadPair(a.sums[0], b.sums[0]), LoadPair(a.sums[1], b.sums[1])),
                        _mm_add_epi16(LoadPair(a.sums[2], b.sums[2]), LoadPair(a.sums[3], b.sums[3])));
      StoreTwoAverages(sum, a.first, b.first, pDst + i * kDstBytes);
    }
    if (i < end) {
      const PixelSamples a = locate(i);
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(LoadSumWords(a.sums[0]), LoadSumWords(a.sums[1])),
                                        _mm_add_epi16(LoadSumWords(a.sums[2]), LoadSumWords(a.sums[3])));
      StoreAverage<kSrcBytes, kDstBytes>(sum, a.first, pDst + i * kDstBytes);
    }
  }

  // Two neighbouring destination pixels from the 16-sample sums in the low and high halves of sum.
  static void StoreTwoAverages(__m128i sum, const BYTE* firstA, const BYTE* firstB, BYTE* out) {
    const __m128i average = _mm_srli_epi16(sum, 4);  // at most 16 x 255 >> 4 = 255
    const __m128i colours = _mm_packus_epi16(average, average);
    if constexpr (kDstBytes == 4) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                       _mm_or_si128(_mm_and_si128(colours, ColourMask()), FirstSampleAlphas(firstA, firstB)));
    } else {
      // Both pixels' six bytes joined in a register: two stores instead of four.
      const uint64_t pair = static_cast<uint64_t>(_mm_cvtsi128_si64(colours));
      const uint64_t six = (pair & 0xFFFFFF) | (pair >> 32 & 0xFFFFFF) << 24;
      const uint32_t head = static_cast<uint32_t>(six);
      const uint16_t tail = static_cast<uint16_t>(six >> 32);
      std::memcpy(out, &head, 4);
      std::memcpy(out + 4, &tail, 2);
    }
  }

  static __m128i ColourMask() { return _mm_set1_epi32(0x00FFFFFF); }

  // Alpha bytes (in place, the rest 0) of two neighbouring destination pixels' first samples; a
  // 24-bit source has none.
  static __m128i FirstSampleAlphas(const BYTE* a, const BYTE* b) {
    if constexpr (kSrcBytes == 4) {
      uint32_t a0, a1;
      std::memcpy(&a0, a, 4);
      std::memcpy(&a1, b, 4);
      return _mm_andnot_si128(ColourMask(), _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a0)),
                                                               _mm_cvtsi32_si128(static_cast<int>(a1))));
    } else {
      return _mm_setzero_si128();
    }
  }

  // Word offset in the column sums of the source column at 16.16 position `at`.
  static ptrdiff_t Column(int64_t at) { return static_cast<ptrdiff_t>(at >> 16) * kSrcBytes; }

  // The sums of one sample column of two neighbouring destination pixels; the second pixel's words
  // go straight into the high half by the load itself.
  static __m128i LoadPair(const uint16_t* a, const uint16_t* b) {
    const __m128 low = _mm_castsi128_ps(LoadSumWords(a));
    return _mm_castps_si128(_mm_loadh_pi(low, reinterpret_cast<const __m64*>(b)));
  }

  static __m128i LoadSumWords(const uint16_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  }

  // Sums straight from the source: per destination pixel, the four rows of each of its two column
  // pairs, two destination pixels at a time as in StorePixels.
  void ScaleRowFromColumnPairs(const SampleRows& rows, BYTE* pDst) const {
    const ptrdiff_t stride = Column(m_columns.step), secondPair = Column(2 * m_columns.quarter);
    // The pixel's 16 samples: the two columns of its pairs added up, then the second column's words
    // (from word kSrcBytes on) folded onto the first's.
    auto pixelSum = [&](ptrdiff_t at) {
      const __m128i columns = _mm_add_epi16(FourRowPairSum(rows, at), SecondPairSum(rows, at + secondPair));
      return _mm_add_epi16(columns, _mm_srli_si128(columns, 2 * kSrcBytes));
    };
    ptrdiff_t i = 0;
    for (; i + 2 <= m_dstWidth; i += 2) {
      const ptrdiff_t a = i * stride, b = a + stride;
      StoreTwoAverages(_mm_unpacklo_epi64(pixelSum(a), pixelSum(b)), rows.row[0] + a, rows.row[0] + b,
                       pDst + i * kDstBytes);
    }
    if (i < m_dstWidth) {
      const ptrdiff_t a = i * stride;
      StoreAverage<kSrcBytes, kDstBytes>(pixelSum(a), rows.row[0] + a, pDst + i * kDstBytes);
    }
  }

  // Two neighbouring source pixels at byte offset `at`, summed over the four rows into words in
  // byte order. Two 24-bit pixels leave two bytes of the next one in the top words; the first pair
  // of a pixel is followed by its second, so those bytes are inside the row.
  static __m128i FourRowPairSum(const SampleRows& rows, ptrdiff_t at) {
    auto words = [at](const BYTE* row) {
      return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at)),
                               _mm_setzero_si128());
    };
    return _mm_add_epi16(_mm_add_epi16(words(rows.row[0]), words(rows.row[1])),
                         _mm_add_epi16(words(rows.row[2]), words(rows.row[3])));
  }

  // The same for a pixel's second pair, which may end its row: a 24-bit one is loaded two bytes early
  // and its words moved down into place.
  static __m128i SecondPairSum(const SampleRows& rows, ptrdiff_t at) {
    constexpr int kLead = 8 - 2 * kSrcBytes;
    if constexpr (kLead == 0) {
      return FourRowPairSum(rows, at);
    } else {
      return _mm_srli_si128(FourRowPairSum(rows, at - kLead), 2 * kLead);
    }
  }

  // Two destination pixels at a time in the low and high halves of one register, as in StorePixels.
  // Only the first pixel's first sample can start its row (the others lie a quarter step or more
  // in), so it alone goes through the one-pixel path and every other sample is loaded one byte early.
  void ScaleRowBySamples(const SampleRows& rows, BYTE* pDst) const {
    ScalePixelBySamples(rows, 0, pDst);
    ptrdiff_t i = 1;
    for (; i + 2 <= m_dstWidth; i += 2) {
      __m128i sum = _mm_setzero_si128();
      for (int k = 0; k < 4; ++k) {
        const ptrdiff_t a = m_columns.Sample(i, k) * kSrcBytes, b = m_columns.Sample(i + 1, k) * kSrcBytes;
        sum = _mm_add_epi16(
            sum,
            _mm_add_epi16(
                _mm_add_epi16(LoadTwoSampleWords(rows.row[0], a, b), LoadTwoSampleWords(rows.row[1], a, b)),
                _mm_add_epi16(LoadTwoSampleWords(rows.row[2], a, b), LoadTwoSampleWords(rows.row[3], a, b))));
      }
      if constexpr (kSrcBytes == 3) sum = _mm_srli_epi64(sum, 16);  // the early byte's word out
      StoreTwoAverages(sum, rows.row[0] + m_columns.Sample(i, 0) * kSrcBytes,
                       rows.row[0] + m_columns.Sample(i + 1, 0) * kSrcBytes, pDst + i * kDstBytes);
    }
    if (i < m_dstWidth) ScalePixelBySamples(rows, i, pDst);
  }

  void ScalePixelBySamples(const SampleRows& rows, ptrdiff_t i, BYTE* pDst) const {
    __m128i sum = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
      const ptrdiff_t at = m_columns.Sample(i, k) * kSrcBytes;
      for (const BYTE* row : rows.row) sum = _mm_add_epi16(sum, LoadSampleWords(row, at));
    }
    StoreAverage<kSrcBytes, kDstBytes>(sum, rows.row[0] + m_columns.Sample(i, 0) * kSrcBytes,
                                       pDst + i * kDstBytes);
  }

  // The words of two samples after the row's first, at byte offsets a and b, in the low and high
  // halves; a 24-bit sample's words start with the byte before it.
  static __m128i LoadTwoSampleWords(const BYTE* row, ptrdiff_t a, ptrdiff_t b) {
    constexpr int kLead = kSrcBytes == 3 ? 1 : 0;
    uint32_t first, second;
    std::memcpy(&first, row + a - kLead, 4);
    std::memcpy(&second, row + b - kLead, 4);
    const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)),
                                            _mm_cvtsi32_si128(static_cast<int>(second)));
    return _mm_unpacklo_epi8(both, _mm_setzero_si128());
  }

  // The words of the sample at byte offset `at` of a row, from one whole-word load. A 3-byte copy
  // into a word would be two partial stores and a wider reload, which the processor cannot forward:
  // a 24-bit sample after the row's first is loaded one byte early (so never past the row's end) and
  // its words moved down, which also clears the fourth. Steps of 8 or more come from rows of 8 pixels
  // or more, so the first pixel's word load stays inside the row too.
  static __m128i LoadSampleWords(const BYTE* row, ptrdiff_t at) {
    if constexpr (kSrcBytes == 4) {
      return LoadPixelWords<4>(row + at);
    } else {
      if (at == 0) return _mm_srli_si128(_mm_slli_si128(LoadPixelWords<4>(row), 10), 10);
      return _mm_srli_si128(LoadPixelWords<4>(row + at - 1), 2);
    }
  }

  GridAxis m_columns;
  GridAxis m_rows;
  ptrdiff_t m_dstWidth;
  ptrdiff_t m_blockPixels;
  bool m_pairedColumns;
  SumFourRowsFn m_sumFourRows;
};

// Every destination row from the four source rows fetch(rows) gives for its grid rows.
template <int kSrcBytes, int kDstBytes, typename Fetch>
void StretchRows(LONG srcWidth, LONG srcHeight, BYTE* pDst, LONG dstWidth, LONG dstHeight,
                 const Fetch& fetch) {
  using Scaler = BoxScaler<kSrcBytes, kDstBytes>;
  const Scaler scaler(srcWidth, srcHeight, dstWidth, dstHeight);
  typename Scaler::Scratch scratch = {};
  const ptrdiff_t dstRowBytes = RowBytes(dstWidth, kDstBytes);
  ptrdiff_t previous[4] = {-1, -1, -1, -1};
  for (ptrdiff_t j = 0; j < dstHeight; ++j) {
    ptrdiff_t rows[4];
    for (int k = 0; k < 4; ++k) rows[k] = scaler.SourceRow(j, k);
    BYTE* pRow = pDst + j * dstRowBytes;
    // An enlargement samples the same four rows for neighbouring picture rows: the same row again.
    if (std::equal(std::begin(rows), std::end(rows), std::begin(previous)))
      std::memcpy(pRow, pRow - dstRowBytes, static_cast<size_t>(dstRowBytes));
    else
      scaler.ScaleRow(fetch(rows), pRow, scratch);
    std::copy(std::begin(rows), std::end(rows), std::begin(previous));
  }
}

template <int kSrcBytes, int kDstBytes>
HRESULT Stretch(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst, LONG dstWidth,
                LONG dstHeight) {
  if (pSrc == nullptr || pDst == nullptr) return E_POINTER;
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return E_INVALIDARG;
  const int64_t stride = srcStride;
  if ((stride < 0 ? -stride : stride) < RowBytes(srcWidth, kSrcBytes)) return E_INVALIDARG;
  StretchRows<kSrcBytes, kDstBytes>(srcWidth, srcHeight, pDst, dstWidth, dstHeight,
                                    [&](const ptrdiff_t (&rows)[4]) {
                                      SampleRows sample;
                                      for (int k = 0; k < 4; ++k)
                                        sample.row[k] = pSrc + rows[k] * static_cast<ptrdiff_t>(srcStride);
                                      return sample;
                                    });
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

HRESULT BoxStretchBGR24ToARGB(const BYTE* pSrc, LONG srcWidth, LONG srcHeight, LONG srcStride, BYTE* pDst,
                              LONG dstWidth, LONG dstHeight) {
  return Stretch<3, 4>(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight);
}

namespace pixel_detail {

void BoxStretchBGR24FromRows(BoxSourceRows& source, LONG srcWidth, LONG srcHeight, BYTE* pDst, LONG dstWidth,
                             LONG dstHeight, int dstBytes) {
  auto fetch = [&source](const ptrdiff_t (&rows)[4]) { return source.Fetch(rows); };
  if (dstBytes == 4)
    StretchRows<3, 4>(srcWidth, srcHeight, pDst, dstWidth, dstHeight, fetch);
  else
    StretchRows<3, 3>(srcWidth, srcHeight, pDst, dstWidth, dstHeight, fetch);
}

}  // namespace pixel_detail
