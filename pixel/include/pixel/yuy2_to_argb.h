// yuy2_to_argb.h: the YUY2-to-ARGB colour conversion, its variants and the module-wide dispatch.
#pragma once

#include "platform/basic_types.h"

// "ARGB" is the 32-bit value 0xAARRGGBB read little-endian: bytes B, G, R, A in memory; the conversion
// writes alpha 255. The tree names this pixel ARGB throughout, and the 24-bit one (bytes B, G, R) BGR24.
// Every variant takes the same eight arguments and writes the same bytes. The size guard: nothing
// is written when the widths or the heights differ, or when the height, the width or a pointer is 0.
// An odd width converts width - 1 pixels per row: the last pixel has no V byte inside the row, so
// its destination pixel is left as it was.
typedef void (*PFN_CONVERT_YUY2_TO_ARGB)(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride,
                                         BYTE* pDst, DWORD dstWidth, DWORD dstHeight, LONG dstStride);

// The variant selected for this processor; null until SelectColorConverter runs.
extern PFN_CONVERT_YUY2_TO_ARGB g_pfnConvertYUY2ToARGB;

// The one entry point callers use: runs the selected variant (the reference before any selection).
void ConvertYUY2ToARGB(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                       DWORD dstWidth, DWORD dstHeight, LONG dstStride);

// 128-bit SSE2 registers: eight pixels per step, two steps per iteration, then the remaining pairs.
void ConvertYUY2ToARGB_SSE2(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                            DWORD dstWidth, DWORD dstHeight, LONG dstStride);

// 64-bit MMX registers with the SSE integer shuffle: two pairs per iteration, then the last pair.
void ConvertYUY2ToARGB_MMX(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                           DWORD dstWidth, DWORD dstHeight, LONG dstStride);

// Portable C++ in the same fixed-point arithmetic; runs on processors below the SSE level.
void ConvertYUY2ToARGB_Reference(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride,
                                 BYTE* pDst, DWORD dstWidth, DWORD dstHeight, LONG dstStride);

// The variant for a processor level (0..4): 3 the SSE2 one, 2 and 4 the MMX one, 0 and 1 (and any
// other value) the reference.
PFN_CONVERT_YUY2_TO_ARGB ColorConverterForLevel(int level);

// Stores ColorConverterForLevel(level) in g_pfnConvertYUY2ToARGB.
void SelectColorConverter(int level);
