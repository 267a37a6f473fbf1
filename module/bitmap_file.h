// bitmap_file.h: a 24-bit picture record written as a bitmap file, to disk or into memory.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace znsshot {

// The picture is bmWidth x bmHeight pixels of blue, green, red in bmBits, rows of exactly
// bmWidth * 3 bytes, bottom row first; bmPlanes goes into the information header as it is.
// The file holds the two headers (54 bytes) and the rows, each padded with zero bytes to a
// multiple of 4.

constexpr DWORD kBitmapHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

struct BitmapFileLayout {
  DWORD pictureRowBytes = 0;  // bmWidth * 3
  DWORD fileRowBytes = 0;     // pictureRowBytes rounded up to a multiple of 4
  DWORD imageSize = 0;        // fileRowBytes * bmHeight
  DWORD fileSize = 0;         // kBitmapHeadersSize + imageSize
};

// E_INVALIDARG for a width or height that is not positive or a file that would not fit the
// headers' 32-bit sizes; E_POINTER for a picture without pixels.
HRESULT ComputeBitmapFileLayout(const BITMAP& picture, BitmapFileLayout* layout);

// The file's bytes, for callers that keep them in memory. E_OUTOFMEMORY when they do not fit.
HRESULT BuildBitmapFile(const BITMAP& picture, std::vector<BYTE>* file);

// Creates (or replaces) the named file and writes the picture into it. A failure to create or
// write the file is HRESULT_FROM_WIN32 of the system's reason; a file left half written is deleted.
HRESULT WriteBitmapFile(const BITMAP& picture, LPCSTR fileName);

}  // namespace znsshot
