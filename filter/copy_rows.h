// copy_rows.h: the row copy routines of the pass-through copy and their module-wide pointers.
#pragma once

#include "filter/znsshot.h"
#include "platform/win32.h"

// Copies lSrcRowBytes bytes of each of lHeight rows (two rows per pass; an odd last row is copied
// on its own). The width is not consulted.
void CopyRows(BYTE* pDst, const BYTE* pSrc, LONG lWidth, LONG lHeight, LONG lDstRowBytes, LONG lSrcRowBytes);

// UYVY to YUY2: each pixel pair's bytes 1, 0, 3, 2 become bytes 0, 1, 2, 3; lWidth / 2 pairs per row.
void CopyRowsSwapUYVY(BYTE* pDst, const BYTE* pSrc, LONG lWidth, LONG lHeight, LONG lDstRowBytes,
                      LONG lSrcRowBytes);

// NULL until the module's initialisation installs them.
extern PFN_COPY_ROWS g_pfnCopyRows;
extern PFN_COPY_ROWS g_pfnCopyRowsSwapUYVY;

// The filter template's initialisation routine: loading (TRUE) installs both routines; unloading
// changes nothing. pClsid is not used.
void InitCopyRoutines(BOOL bLoading, const CLSID* pClsid);
