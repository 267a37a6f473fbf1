// yuy2_to_argb.cpp: the module-wide converter pointer, its selection and the dispatching entry point.
#include "pixel/yuy2_to_argb.h"

#include <atomic>

PFN_CONVERT_YUY2_TO_ARGB g_pfnConvertYUY2ToARGB = nullptr;

// Filters constructed on other threads store the same pointer while conversions read it; relaxed
// atomic access keeps that well defined without a lock.
namespace {
std::atomic_ref<PFN_CONVERT_YUY2_TO_ARGB> SelectedConverter() {
  return std::atomic_ref<PFN_CONVERT_YUY2_TO_ARGB>(g_pfnConvertYUY2ToARGB);
}
}  // namespace

void ConvertYUY2ToARGB(const BYTE* pSrc, DWORD srcWidth, DWORD srcHeight, LONG srcStride, BYTE* pDst,
                       DWORD dstWidth, DWORD dstHeight, LONG dstStride) {
  PFN_CONVERT_YUY2_TO_ARGB convert = SelectedConverter().load(std::memory_order_relaxed);
  if (convert == nullptr) convert = ConvertYUY2ToARGB_Reference;
  convert(pSrc, srcWidth, srcHeight, srcStride, pDst, dstWidth, dstHeight, dstStride);
}

PFN_CONVERT_YUY2_TO_ARGB ColorConverterForLevel(int level) {
  switch (level) {
    case 3:
      return ConvertYUY2ToARGB_SSE2;
    case 2:
    case 4:  // the 128-bit variant runs at level 3 only
      return ConvertYUY2ToARGB_MMX;
    default:  // the MMX variant's shuffle needs SSE; below it the reference gives the same bytes
      return ConvertYUY2ToARGB_Reference;
  }
}

void SelectColorConverter(int level) {
  SelectedConverter().store(ColorConverterForLevel(level), std::memory_order_relaxed);
}
