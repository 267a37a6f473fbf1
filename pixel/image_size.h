// image_size.h: argument checks and byte counts of gap-free images, computed without overflow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/basic_types.h"

namespace pixel_detail {

// Row and image sizes in pointer width: a LONG count times 4 bytes never wraps there.
inline ptrdiff_t RowBytes(LONG width, int bytesPerPixel) {
  return static_cast<ptrdiff_t>(width) * bytesPerPixel;
}

inline size_t ImageBytes(LONG width, LONG height, int bytesPerPixel) {
  return static_cast<size_t>(RowBytes(width, bytesPerPixel)) * static_cast<size_t>(height);
}

// E_POINTER for a null image, E_INVALIDARG for a negative size; S_OK lets a zero size through.
inline HRESULT CheckImages(const void* pSrc, const void* pDst, LONG width, LONG height) {
  if (pSrc == nullptr || pDst == nullptr) return E_POINTER;
  if (width < 0 || height < 0) return E_INVALIDARG;
  return S_OK;
}

}  // namespace pixel_detail
