// yuy2_picture.h: a snapshot picture straight from a YUY2 frame, converted and scaled in one pass.
#pragma once

#include "pixel/picture_repack.h"
#include "platform/basic_types.h"

// A kept or stored YUY2 frame as the work buffer sees it: width x height pixels of which only the
// first `rows` source rows are held (rows width x 2 bytes, no gap). Work row y is source row y in
// kSame order and source row height - 1 - y in kReversed order (bottom row first); a work row with
// no source row held is black.
struct YUY2Frame {
  const BYTE* pPixels;
  LONG width;
  LONG height;
  LONG rows;
  RowOrder order;
};

// MakeBGR24Picture and MakeARGBPicture (snapshot_picture.h) of the 24-bit work buffer that
// ConvertYUY2ToBGR24 of the frame would fill, byte for byte, without that work buffer: the rows the
// picture reads are converted a few at a time into a small cache and scaled while still in it.
// E_POINTER for a null image; E_INVALIDARG for a size below 1, an odd frame width or rows outside
// 0..height; E_OUTOFMEMORY when the row cache cannot be had. Nothing is written on failure.
HRESULT MakeBGR24PictureOfYUY2(const YUY2Frame& frame, BYTE* pDst, LONG width, LONG height);
HRESULT MakeARGBPictureOfYUY2(const YUY2Frame& frame, BYTE* pDst, LONG width, LONG height);
