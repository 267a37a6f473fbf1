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

}  // namespace pixel_detail
