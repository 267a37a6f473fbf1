// yuy2_picture_routes.h: the ways a picture of a YUY2 frame is made; yuy2_picture.cpp picks one.
#pragma once

#include "pixel/yuy2_picture.h"

namespace pixel_detail {

// One picture to make: the arguments of MakeBGR24PictureOfYUY2 (dstBytes 3) or
// MakeARGBPictureOfYUY2 (dstBytes 4), already checked, the picture of another size than the frame.
struct YUY2PictureJob {
  YUY2Frame frame;
  BYTE* pDst;
  LONG width;
  LONG height;
  int dstBytes;
};

// yuy2_picture_bands.cpp: the rows each picture row reads converted into a ring of a few rows and
// box-scaled from there; any size. E_OUTOFMEMORY, nothing written, when the ring cannot be had.
HRESULT MakePictureInBands(const YUY2PictureJob& job);

// yuy2_picture_blocks.cpp: n (2, 4 or 8) when the columns step by exactly n frame pixels a picture pixel
// and the rows by 2 or more, the picture is 24-bit and the processor has the block kernel's SIMD
// form; 0 otherwise.
int WholeBlockSide(const YUY2PictureJob& job);
// Each picture row averaged straight from the YUY2 rows it samples (AverageYUY2BlocksRowFn).
// E_OUTOFMEMORY, nothing written, when a short frame's black row cannot be had.
HRESULT MakePictureFromBlocks(const YUY2PictureJob& job, int n);

// yuy2_picture_samples.cpp: each picture pixel's 16 grid samples converted straight from the frame and
// averaged (AverageYUY2SamplesRow), no rows converted; frames narrower than 65536 pixels, else
// E_INVALIDARG with nothing written. It pays for large reductions only, where ColumnSamplesPay says.
bool ColumnSamplesPay(const YUY2PictureJob& job);
HRESULT MakePictureFromColumnSamples(const YUY2PictureJob& job);

}  // namespace pixel_detail
