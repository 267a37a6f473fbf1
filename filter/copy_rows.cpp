// copy_rows.cpp: the row copy routines of the pass-through copy and their installation.
#include "filter/copy_rows.h"

#include <cstring>

// Both pointers stay null until InitCopyRoutines runs with bLoading set, and callers then reach
// the plain copy or the byte-swapping copy through them.
PFN_COPY_ROWS g_pfnCopyRows = nullptr;
PFN_COPY_ROWS g_pfnCopyRowsSwapUYVY = nullptr;

void CopyRows(BYTE* pDst, const BYTE* pSrc, LONG lWidth, LONG lHeight, LONG lDstRowBytes, LONG lSrcRowBytes) {
  const size_t rowBytes = static_cast<size_t>(lSrcRowBytes);
  // Rows that follow each other without a gap on both sides are one block.
  if (lDstRowBytes == lSrcRowBytes) {
    // The test also keeps a negative height from turning into a huge size_t.
    if (lHeight > 0) std::memcpy(pDst, pSrc, rowBytes * static_cast<size_t>(lHeight));
    return;
  }
  LONG row = 0;
  // Two rows a turn: a height of 5 copies rows 0 to 3 here and row 4 below.
  for (; row + 1 < lHeight; row += 2) {
    std::memcpy(pDst, pSrc, rowBytes);
    std::memcpy(pDst + lDstRowBytes, pSrc + lSrcRowBytes, rowBytes);
    pDst += 2 * static_cast<ptrdiff_t>(lDstRowBytes);
    pSrc += 2 * static_cast<ptrdiff_t>(lSrcRowBytes);
  }
  if (row < lHeight) std::memcpy(pDst, pSrc, rowBytes);
}

void CopyRowsSwapUYVY(BYTE* pDst, const BYTE* pSrc, LONG lWidth, LONG lHeight, LONG lDstRowBytes,
                      LONG lSrcRowBytes) {
  // An odd last pixel is not copied: width 5 gives 2 pairs, 8 bytes.
  const LONG pairs = lWidth / 2;
  for (LONG row = 0; row < lHeight; ++row) {
    BYTE* dst = pDst + static_cast<ptrdiff_t>(row) * lDstRowBytes;
    const BYTE* src = pSrc + static_cast<ptrdiff_t>(row) * lSrcRowBytes;
    for (LONG pair = 0; pair < pairs; ++pair, dst += 4, src += 4) {
      // Source and destination must not overlap, since src[0] is read after dst[0] is written.
      dst[0] = src[1];
      dst[1] = src[0];
      dst[2] = src[3];
      dst[3] = src[2];
    }
  }
}

void InitCopyRoutines(BOOL bLoading, const CLSID* pClsid) {
  if (!bLoading) return;
  g_pfnCopyRows = CopyRows;
  g_pfnCopyRowsSwapUYVY = CopyRowsSwapUYVY;
}
