// yuy2_picture.cpp: planes interleaved by the pixel library's fastest row, packed rows copied.
#include "host/sources/yuy2_picture.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstddef>

#include "pixel/pixel_variants.h"

namespace znsshot::sources {

bool WriteYuy2Picture(const AVFrame& picture, int32_t width, int32_t height, uint8_t* yuy2) {
  if (picture.width != width || picture.height != height || width % 2 != 0) return false;
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 2;
  if (picture.format == AV_PIX_FMT_YUYV422) {
    av_image_copy_plane(yuy2, static_cast<int>(rowBytes), picture.data[0], picture.linesize[0],
                        static_cast<int>(rowBytes), height);
    return true;
  }
  if (picture.format != AV_PIX_FMT_YUV420P && picture.format != AV_PIX_FMT_YUV422P) return false;
  const InterleavePlanarToYUY2RowFn interleave =
      FastestVariant(InterleavePlanarToYUY2RowVariants(), CurrentProcessorFeatures()).function;
  const int chromaShift = picture.format == AV_PIX_FMT_YUV420P ? 1 : 0;
  for (int32_t row = 0; row < height; ++row) {
    const ptrdiff_t chromaRow = row >> chromaShift;
    interleave(picture.data[0] + row * static_cast<ptrdiff_t>(picture.linesize[0]),
               picture.data[1] + chromaRow * picture.linesize[1],
               picture.data[2] + chromaRow * picture.linesize[2], yuy2 + row * rowBytes,
               static_cast<size_t>(width) / 2);
  }
  return true;
}

}  // namespace znsshot::sources
