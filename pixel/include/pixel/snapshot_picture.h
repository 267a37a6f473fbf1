// snapshot_picture.h: the pictures a snapshot makes from the 24-bit work buffer.
#pragma once

#include "pixel/picture_repack.h"
#include "platform/gdi_types.h"

// The work buffer is workWidth x workHeight BGR24 pixels with no gap between rows; the picture
// keeps its row order. At the work buffer's own size the colour bytes are copied, otherwise they
// are box-averaged (box_stretch.h). Nothing is allocated, so the only failures are the argument
// checks (E_POINTER for a null image, E_INVALIDARG for a size below 1), before anything is written.

// The 24-bit picture: width x height pixels of 3 bytes, rows width x 3 bytes apart.
HRESULT MakeBGR24Picture(const BYTE* pWork, LONG workWidth, LONG workHeight, BYTE* pDst, LONG width,
                         LONG height);

// The 32-bit picture: width x height pixels of 4 bytes, alpha 0, rows width x 4 bytes apart.
HRESULT MakeARGBPicture(const BYTE* pWork, LONG workWidth, LONG workHeight, BYTE* pDst, LONG width,
                        LONG height);

// Whether a width x height picture of a workWidth x workHeight work buffer reads work row `row`: every
// row at the same size, otherwise the rows of the box grid (box_stretch.h), at most 4 per picture
// row. Rows it does not read may hold anything, so a picture smaller than a quarter of the frame's
// height needs only those rows converted.
bool PictureReadsWorkRow(LONG workWidth, LONG workHeight, LONG width, LONG height, LONG row);

// ConvertYUY2ToBGR24 (picture_repack.h) of `rows` YUY2 rows of an even workWidth into a workWidth x
// workHeight work buffer, only into the work rows a width x height picture reads: source row r goes
// to work row r, or workHeight - 1 - r in kReversed order. The other rows are left as they were.
// E_INVALIDARG for an odd width or more rows than the work buffer has, E_POINTER for a null image.
HRESULT ConvertYUY2RowsThePictureReads(const BYTE* pSrc, LONG rows, RowOrder order, BYTE* pWork,
                                       LONG workWidth, LONG workHeight, LONG width, LONG height);

// The record of the 24-bit picture: bmType 0, bmWidth and bmHeight as given, bmWidthBytes width x 3
// (no rounding of the row size), bmPlanes as given, bmBitsPixel 24; bmBits is left as the caller
// set it. E_POINTER for a null record, E_INVALIDARG (record untouched) when a size is below 1 or
// the row bytes do not fit a LONG.
HRESULT DescribeBGR24Picture(BITMAP* pBitmap, LONG width, LONG height, WORD planes);
