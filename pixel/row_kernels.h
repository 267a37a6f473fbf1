// row_kernels.h: the row kernels of each family, one file per instruction set, and the kernel each
// family's images run on the current processor features.
#pragma once

#include "pixel/pixel_variants.h"

namespace pixel_detail {

// sum_four_rows_sse2.cpp, sum_four_rows_avx2.cpp
void SumFourRows_SSE2(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums);
void SumFourRows_AVX2(const SampleRows& rows, ptrdiff_t offset, ptrdiff_t bytes, uint16_t* sums);

// argb_to_bgr24_sse2.cpp, argb_to_bgr24_avx2.cpp; the AVX2 row packs its last pixels in SSE2.
void PackARGBToBGR24Row_SSE2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width);
void PackARGBToBGR24Row_AVX2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width);

// bgr24_to_argb_sse2.cpp: alpha 0 appended to every pixel; one instruction set, so nothing to choose.
void WidenBGR24ToARGBRow_SSE2(const BYTE* pSrc, BYTE* pDst, ptrdiff_t width);

// yuy2_to_bgr24_sse2.cpp, yuy2_to_bgr24_avx2.cpp: the SSE2 ARGB variant's arithmetic, so the bytes of
// every ARGB variant with the alpha dropped; the AVX2 row converts its last pairs in SSE2.
void ConvertYUY2ToBGR24Row_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs);
void ConvertYUY2ToBGR24Row_AVX2(const BYTE* pSrc, BYTE* pDst, size_t pairs);

// yuy2_block_average_reference.cpp, yuy2_block_average_avx2.cpp; the AVX2 row leaves its last pixels
// to the reference.
void AverageYUY2BlocksRow_Reference(const YUY2BlockRows& rows, int n, BYTE* pDst, size_t pixels);
void AverageYUY2BlocksRow_AVX2(const YUY2BlockRows& rows, int n, BYTE* pDst, size_t pixels);
// yuy2_sample_average_reference.cpp, yuy2_sample_average_sse2.cpp, yuy2_sample_average_avx2.cpp: the
// same integer arithmetic as the conversion, one sample per lane (four lanes in SSE2, eight in AVX2).
void AverageYUY2SamplesRow_Reference(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width,
                                     int dstBytes);
void AverageYUY2SamplesRow_SSE2(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width,
                                int dstBytes);
void AverageYUY2SamplesRow_AVX2(const SampleRows& rows, uint32_t step, BYTE* pDst, ptrdiff_t width,
                                int dstBytes);

// rgb_to_yuy2_reference.cpp, rgb_to_yuy2_sse2.cpp: the SSE2 row takes eight RGB32 pixels a step in
// the same integer arithmetic and leaves the rest of the row to the reference; RGB24 is portable only.
void ConvertRGB24ToYUY2Row_Reference(const BYTE* pSrc, BYTE* pDst, size_t pairs);
void ConvertRGB32ToYUY2Row_Reference(const BYTE* pSrc, BYTE* pDst, size_t pairs);
void ConvertRGB32ToYUY2Row_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs);

// yuv_to_yuy2_reference.cpp, yuv_to_yuy2_sse2.cpp: bytes moved, not computed; the SSE2 rows take
// sixteen pixels a step and leave the rest of the row to the reference.
void RepackUYVYToYUY2Row_Reference(const BYTE* pSrc, BYTE* pDst, size_t pairs);
void RepackUYVYToYUY2Row_SSE2(const BYTE* pSrc, BYTE* pDst, size_t pairs);
void InterleaveNV12ToYUY2Row_Reference(const BYTE* pY, const BYTE* pUV, BYTE* pDst, size_t pairs);
void InterleaveNV12ToYUY2Row_SSE2(const BYTE* pY, const BYTE* pUV, BYTE* pDst, size_t pairs);
void InterleavePlanarToYUY2Row_Reference(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pDst,
                                         size_t pairs);
void InterleavePlanarToYUY2Row_SSE2(const BYTE* pY, const BYTE* pU, const BYTE* pV, BYTE* pDst, size_t pairs);

// yuv_matrix_to_yuy2_reference.cpp, yuv_matrix_to_yuy2_sse2.cpp, yuv_matrix_to_yuy2_avx2.cpp: the SSE2
// row takes sixteen pixels a step in the same integer arithmetic and leaves the rest of the row to the
// reference; the AVX2 row takes thirty-two and leaves the rest to the SSE2 row.
void ChangePlanarMatrixToYUY2Row_Reference(const PlanarRows& rows, size_t pairs,
                                           const YuvMatrixChange& change);
void ChangePlanarMatrixToYUY2Row_SSE2(const PlanarRows& rows, size_t pairs, const YuvMatrixChange& change);
void ChangePlanarMatrixToYUY2Row_AVX2(const PlanarRows& rows, size_t pairs, const YuvMatrixChange& change);

// The rows one conversion to YUY2 runs on.
struct ToYUY2Rows {
  ConvertRGBToYUY2RowFn rgb24;
  ConvertRGBToYUY2RowFn rgb32;
  RepackUYVYToYUY2RowFn uyvy;
  InterleaveNV12ToYUY2RowFn nv12;
  InterleavePlanarToYUY2RowFn planar;
};

// FastestVariant of each family under CurrentProcessorFeatures(), read afresh on every call.
SumFourRowsFn SelectedSumFourRows();
PackARGBToBGR24RowFn SelectedPackARGBToBGR24Row();
ConvertYUY2ToBGR24RowFn SelectedConvertYUY2ToBGR24Row();
AverageYUY2BlocksRowFn SelectedAverageYUY2BlocksRow();
AverageYUY2SamplesRowFn SelectedAverageYUY2SamplesRow();
ToYUY2Rows SelectedToYUY2Rows();

}  // namespace pixel_detail
