// picture_fuzzer.cpp: frames and pictures of any small sizes. Every conversion variant gives the
// reference's bytes, the one-pass 24-bit conversion gives the repacked bytes, and the snapshot picture
// is the 16-sample box average of the work buffer, on the rows the processor picks and on the SSE2 ones;
// all buffers are exactly as large as their images, so a read or write past one stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "pixel/picture_repack.h"
#include "pixel/pixel_variants.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_to_argb.h"
#include "support/box_average_model.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Sizes {
  LONG width, height, pictureWidth, pictureHeight;
  RowOrder order;
};

// The first five bytes choose the sizes (frames up to 256 x 8, pictures up to 512 x 16) and the row
// order; the rest, repeated, is the frame.
bool ReadSizes(const uint8_t* data, size_t size, Sizes* sizes) {
  if (size < 6) return false;
  *sizes = {data[0] + 1, (data[1] & 7) + 1, (data[2] | (data[4] & 2) << 7) + 1, ((data[3] & 15) + 1),
            data[4] & 1 ? RowOrder::kReversed : RowOrder::kSame};
  return true;
}

Bytes FrameFrom(const uint8_t* data, size_t size, const Sizes& s) {
  Bytes frame(static_cast<size_t>(s.width) * s.height * 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = data[5 + i % (size - 5)];
  return frame;
}

void ExpectSame(const Bytes& a, const Bytes& b) {
  if (a != b) std::abort();
}

Bytes NaiveBoxPicture(const Bytes& work, LONG width, LONG height, LONG pictureWidth, LONG pictureHeight) {
  const znsshot::test::BoxAxis columns(width, pictureWidth);
  const znsshot::test::BoxAxis rows(height, pictureHeight);
  auto pixel = [&](int64_t x, int64_t y) { return &work[(static_cast<size_t>(y) * width + x) * 3]; };
  Bytes picture;
  for (LONG j = 0; j < pictureHeight; ++j)
    for (LONG i = 0; i < pictureWidth; ++i)
      for (int c = 0; c < 3; ++c) picture.push_back(znsshot::test::BoxAverage(columns, rows, i, j, c, pixel));
  return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sizes s;
  if (!ReadSizes(data, size, &s)) return 0;
  const Bytes frame = FrameFrom(data, size, s);
  const size_t argbBytes = static_cast<size_t>(s.width) * s.height * 4;

  // Every variant the processor runs, each into a buffer of its own prefilled alike: an odd width's
  // last pixel stays as it was.
  Bytes reference(argbBytes, 0x5A);
  ConvertYUY2ToARGB_Reference(frame.data(), s.width, s.height, s.width * 2, reference.data(), s.width,
                              s.height, s.width * 4);
  for (const auto& variant : YUY2ToARGBVariants()) {
    if (!variant.Supported()) continue;
    Bytes argb(argbBytes, 0x5A);
    variant.function(frame.data(), s.width, s.height, s.width * 2, argb.data(), s.width, s.height,
                     s.width * 4);
    ExpectSame(argb, reference);
  }

  Bytes work(static_cast<size_t>(s.width) * s.height * 3);
  if (FAILED(RepackARGBToBGR24(reference.data(), s.width, s.height, s.order, work.data()))) std::abort();
  // The rows this processor picks, then the SSE2 ones.
  for (bool forceSSE2 : {false, true}) {
    std::optional<ProcessorFeaturesOverride> sse2;
    if (forceSSE2) sse2.emplace(ProcessorFeatures{3, false});
    if (s.width % 2 == 0) {
      Bytes onePass(work.size());
      if (FAILED(ConvertYUY2ToBGR24(frame.data(), s.width, s.height, s.order, onePass.data()))) std::abort();
      ExpectSame(onePass, work);
    }

    Bytes picture(static_cast<size_t>(s.pictureWidth) * s.pictureHeight * 3);
    if (FAILED(MakeBGR24Picture(work.data(), s.width, s.height, picture.data(), s.pictureWidth,
                                s.pictureHeight)))
      std::abort();
    if (s.pictureWidth == s.width && s.pictureHeight == s.height) {
      ExpectSame(picture, work);
    } else {
      ExpectSame(picture, NaiveBoxPicture(work, s.width, s.height, s.pictureWidth, s.pictureHeight));
    }
  }
  return 0;
}
