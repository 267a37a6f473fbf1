// to_yuy2.cpp: the argument checks and the row walk of each source format, on the rows chosen once
// per picture.
#include "pixel/to_yuy2.h"

#include <cstddef>

#include "row_kernels.h"

namespace {

using pixel_detail::ToYUY2Rows;

bool IsFourTwoZero(Yuy2Source format) {
  return format == Yuy2Source::NV12 || format == Yuy2Source::YV12 || format == Yuy2Source::I420;
}

// The cast comes before the multiplication because DWORD times LONG is computed unsigned, which
// would turn a negative stride into a huge offset. With the cast, a bottom-up plane works if its
// pointer is at the first row wanted.
const BYTE* Row(const BYTE* plane, LONG stride, DWORD row) {
  return plane + static_cast<ptrdiff_t>(row) * stride;
}

}  // namespace

bool ConvertToYUY2(const Yuy2SourcePicture& source, DWORD width, DWORD height, BYTE* dst, LONG dstStride) {
  const bool planar = IsFourTwoZero(source.format);
  const int planes = planar ? (source.format == Yuy2Source::NV12 ? 2 : 3) : 1;
  // Two pixels share one chroma pair, hence the even width; 4:2:0 also shares it between two rows,
  // hence the even height.
  if (dst == nullptr || width == 0 || width % 2 != 0 || height == 0 || (planar && height % 2 != 0))
    return false;
  for (int i = 0; i < planes; ++i) {
    if (source.planes[i] == nullptr) return false;
  }
  const size_t pairs = width / 2;
  // Chosen once before the loop, so a change of processor features midway can't mix kernels within
  // a picture.
  const ToYUY2Rows rows = pixel_detail::SelectedToYUY2Rows();
  for (DWORD row = 0; row < height; ++row) {
    BYTE* out = dst + static_cast<ptrdiff_t>(row) * dstStride;
    const BYTE* luma = Row(source.planes[0], source.strides[0], row);
    // Rows 4 and 5 both read chroma row 2; packed formats ignore this value.
    const DWORD chromaRow = row / 2;
    switch (source.format) {
      case Yuy2Source::RGB24:
        rows.rgb24(luma, out, pairs);
        break;
      case Yuy2Source::RGB32:
        rows.rgb32(luma, out, pairs);
        break;
      case Yuy2Source::UYVY:
        rows.uyvy(luma, out, pairs);
        break;
      case Yuy2Source::NV12:
        rows.nv12(luma, Row(source.planes[1], source.strides[1], chromaRow), out, pairs);
        break;
      case Yuy2Source::YV12:
        // The planar kernel takes U before V, while YV12 keeps V in plane 1 and U in plane 2, so
        // the planes are passed swapped.
        rows.planar(luma, Row(source.planes[2], source.strides[2], chromaRow),
                    Row(source.planes[1], source.strides[1], chromaRow), out, pairs);
        break;
      case Yuy2Source::I420:
        rows.planar(luma, Row(source.planes[1], source.strides[1], chromaRow),
                    Row(source.planes[2], source.strides[2], chromaRow), out, pairs);
        break;
    }
  }
  return true;
}
