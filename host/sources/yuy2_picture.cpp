// yuy2_picture.cpp: planes interleaved (or their matrix changed) by the pixel library's fastest row,
// packed rows copied.
#include "host/sources/yuy2_picture.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cmath>
#include <cstddef>

namespace znsshot::sources {
namespace {

// Writes a decoded picture as packed YUY2 rows and can change its colour matrix to BT.601 on the
// way. LimitedRangeChangeToBt601 derives the fixed-point change from two sets of luma weights,
// going through RGB. WriteYuy2Picture takes that change, or null for none, and hands each row or
// pair of rows to the row function chosen for the processor.
struct LumaWeights {
  double red, blue;  // green's is what is left
};

std::optional<LumaWeights> WeightsOf(AVColorSpace matrix) {
  switch (matrix) {
    case AVCOL_SPC_BT709:
      return LumaWeights{0.2126, 0.0722};
    case AVCOL_SPC_FCC:
      return LumaWeights{0.30, 0.11};
    case AVCOL_SPC_SMPTE240M:
      return LumaWeights{0.212, 0.087};
    case AVCOL_SPC_BT2020_NCL:
      return LumaWeights{0.2627, 0.0593};
    default:
      return std::nullopt;
  }
}

using Matrix = double[3][3];

// R'G'B' to Y'CbCr, chroma from -0.5 to 0.5, and back.
void RgbToYuv(const LumaWeights& k, Matrix out) {
  const double green = 1 - k.red - k.blue;
  // These divisors bring the colour differences to the range -0.5 to 0.5: pure blue gives (1 -
  // blue) / blueScale = 0.5.
  const double blueScale = 2 * (1 - k.blue), redScale = 2 * (1 - k.red);
  const double rows[3][3] = {{k.red, green, k.blue},
                             {-k.red / blueScale, -green / blueScale, 0.5},
                             {0.5, -green / redScale, -k.blue / redScale}};
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 3; ++n) out[m][n] = rows[m][n];
}
void YuvToRgb(const LumaWeights& k, Matrix out) {
  const double green = 1 - k.red - k.blue;
  // The columns are Y, Cb and Cr. Red and blue come straight from their differences, green from
  // what the luma sum leaves; for BT.709 its Cb factor is about -0.187.
  const double rows[3][3] = {{1, 0, 2 * (1 - k.red)},
                             {1, -2 * k.blue * (1 - k.blue) / green, -2 * k.red * (1 - k.red) / green},
                             {1, 2 * (1 - k.blue), 0}};
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 3; ++n) out[m][n] = rows[m][n];
}

}  // namespace

std::optional<YuvMatrixChange> LimitedRangeChangeToBt601(AVColorSpace matrix) {
  const std::optional<LumaWeights> from = WeightsOf(matrix);
  if (!from) return std::nullopt;
  Matrix toRgb, toYuv;
  YuvToRgb(*from, toRgb);
  RgbToYuv({0.299, 0.114}, toYuv);
  // Limited range: 219 steps of luma, 224 of chroma, the same on both sides.
  const double steps[3] = {219, 224, 224};
  int fixed[3][3];
  for (int m = 0; m < 3; ++m) {
    for (int n = 0; n < 3; ++n) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += toYuv[m][k] * toRgb[k][n];
      // 16384 stands for 1.0. Each column is divided by its input's steps and each row multiplied
      // by its output's, as luma and chroma differ in range: BT.709 Cb to luma is 0.1016 * 219 /
      // 224, stored as 1627.
      fixed[m][n] = static_cast<int>(std::lrint(16384 * sum * steps[m] / steps[n]));
    }
  }
  // Grey stays grey: luma passes whole and adds nothing to chroma.
  if (fixed[0][0] != 16384 || fixed[1][0] != 0 || fixed[2][0] != 0) return std::nullopt;
  // The known matrices keep the chroma factors near 1.0, well inside 16 bits, which end just below
  // 2.0. The luma column is not passed on, since the test above has fixed it at 1, 0, 0.
  const auto word = [](int value) { return static_cast<int16_t>(value); };
  return YuvMatrixChange{word(fixed[0][1]), word(fixed[0][2]), word(fixed[1][1]),
                         word(fixed[1][2]), word(fixed[2][1]), word(fixed[2][2])};
}

bool WriteYuy2Picture(const AVFrame& picture, int32_t width, int32_t height, uint8_t* yuy2,
                      const YuvMatrixChange* change) {
  // Every refusal comes before the first write, so a false result leaves yuy2 untouched.
  if (picture.width != width || picture.height != height || width % 2 != 0) return false;
  const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 2;
  if (picture.format == AV_PIX_FMT_YUYV422 && change == nullptr) {
    // Copied by rows because the picture's linesize may be longer than the packed rowBytes.
    av_image_copy_plane(yuy2, static_cast<int>(rowBytes), picture.data[0], picture.linesize[0],
                        static_cast<int>(rowBytes), height);
    return true;
  }
  if (picture.format != AV_PIX_FMT_YUV420P && picture.format != AV_PIX_FMT_YUV422P) return false;
  const ProcessorFeatures features = CurrentProcessorFeatures();
  const InterleavePlanarToYUY2RowFn interleave =
      FastestVariant(InterleavePlanarToYUY2RowVariants(), features).function;
  const ChangePlanarMatrixToYUY2RowFn changeMatrix =
      FastestVariant(ChangePlanarMatrixToYUY2RowVariants(), features).function;
  // Only the vertical step differs: both formats halve chroma across, so one chroma sample serves
  // a pair in either.
  const int chromaShift = picture.format == AV_PIX_FMT_YUV420P ? 1 : 0;
  const size_t pairs = static_cast<size_t>(width) / 2;
  const auto luma = [&](int32_t row) {
    return picture.data[0] + row * static_cast<ptrdiff_t>(picture.linesize[0]);
  };
  // A 4:2:0 chroma row serves its two rows at once, so that its change is worked out once.
  const int32_t rowsPerStep = change != nullptr ? 1 << chromaShift : 1;
  for (int32_t row = 0; row < height; row += rowsPerStep) {
    // Row 5 reads chroma row 2 in 4:2:0 and chroma row 5 in 4:2:2.
    const ptrdiff_t chromaRow = row >> chromaShift;
    const uint8_t* u = picture.data[1] + chromaRow * picture.linesize[1];
    const uint8_t* v = picture.data[2] + chromaRow * picture.linesize[2];
    uint8_t* out = yuy2 + row * rowBytes;
    if (change == nullptr) {
      interleave(luma(row), u, v, out, pairs);
      continue;
    }
    // With an odd height the last row has no partner: at height 5, row 4 goes alone with null
    // second pointers, so nothing is read or written past the picture.
    const bool pair = rowsPerStep == 2 && row + 1 < height;
    changeMatrix({luma(row), pair ? luma(row + 1) : nullptr, u, v, out, pair ? out + rowBytes : nullptr},
                 pairs, *change);
  }
  return true;
}

}  // namespace znsshot::sources
