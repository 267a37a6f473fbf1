// display_plan.cpp: from a stream's tags and its first frame to the filters that show it.
#include "host/sources/display_plan.h"

extern "C" {
#include <libavutil/common.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/sources/yuy2_picture.h"

namespace znsshot::sources {
namespace {

bool IsBt601(AVColorSpace matrix) {
  return matrix == AVCOL_SPC_BT470BG || matrix == AVCOL_SPC_SMPTE170M;
}

bool IsHdr(AVColorTransferCharacteristic transfer) {
  return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

// The frame's tag, or the stream's where the frame has none.
template <typename T>
T Tagged(T fromFrame, T fromStream, T unspecified) {
  return fromFrame != unspecified ? fromFrame : fromStream;
}

std::string Format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

const char* TurnFilters(const Orientation& o) {
  switch (o.quarterTurns) {
    case 1:
      return o.mirrored ? "transpose=cclock_flip" : "transpose=clock";
    case 2:
      return o.mirrored ? "vflip" : "hflip,vflip";
    case 3:
      return o.mirrored ? "transpose=clock_flip" : "transpose=cclock";
    default:
      return o.mirrored ? "hflip" : "";
  }
}

}  // namespace

AVColorSpace GuessMatrix(int32_t width, int32_t height) {
  return width >= 1280 || height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

Orientation OrientationOf(const AVStream& stream) {
  const auto* matrix =
      reinterpret_cast<const int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (matrix == nullptr) return {};
  // The matrix's angle is counter-clockwise; a viewer turns the picture the other way. Turns that
  // are not quarter turns are left alone.
  double clockwise = -std::round(av_display_rotation_get(matrix));
  clockwise -= 360 * std::floor(clockwise / 360 + 0.9 / 360);
  const auto near = [&](double degrees) { return std::fabs(clockwise - degrees) < 1.0; };
  if (near(90)) return {1, matrix[3] > 0};
  if (near(270)) return {3, matrix[3] < 0};
  if (near(180)) {
    const bool left = matrix[0] < 0, up = matrix[4] < 0;
    return left && up ? Orientation{2, false} : up ? Orientation{2, true} : Orientation{0, left};
  }
  if (near(0) && matrix[4] < 0) return {2, true};
  return {};
}

DisplayPlan PlanDisplay(const AVStream& stream, const AVFrame& first, const ViewOptions& options) {
  const AVCodecParameters& tags = *stream.codecpar;
  DisplayPlan plan;
  plan.orientation = OrientationOf(stream);
  plan.turn = options.autorotate && (plan.orientation.quarterTurns != 0 || plan.orientation.mirrored);
  const bool sideways = plan.turn && plan.orientation.quarterTurns % 2 != 0;
  plan.uprightWidth = sideways ? first.height : first.width;
  plan.uprightHeight = sideways ? first.width : first.height;
  plan.width = plan.uprightWidth & ~1;  // packed YUY2 pairs pixels
  plan.height = plan.uprightHeight;

  const bool streamInterlaced =
      tags.field_order != AV_FIELD_UNKNOWN && tags.field_order != AV_FIELD_PROGRESSIVE;
  const bool frameInterlaced = first.interlaced_frame != 0;
  const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(first.format));
  // The deinterlacer refuses planes under 3 columns or 4 lines; a picture that small is shown as it is.
  const bool roomy = pixels != nullptr && AV_CEIL_RSHIFT(first.width, pixels->log2_chroma_w) >= 3 &&
                     AV_CEIL_RSHIFT(first.height, pixels->log2_chroma_h) >= 4;
  plan.deinterlace =
      roomy && (options.deinterlace == Deinterlace::On ||
                (options.deinterlace == Deinterlace::Auto && (streamInterlaced || frameInterlaced)));
  plan.deinterlaceEveryFrame = options.deinterlace == Deinterlace::On || !frameInterlaced;
  plan.topFieldFirst = frameInterlaced ? first.top_field_first != 0
                                       : tags.field_order != AV_FIELD_BB && tags.field_order != AV_FIELD_TB;

  plan.pixelFormat = static_cast<AVPixelFormat>(first.format);
  plan.grey = pixels == nullptr || pixels->nb_components < 3;
  plan.rgb = !plan.grey && (pixels->flags & AV_PIX_FMT_FLAG_RGB) != 0;
  plan.fullChroma = !plan.grey && pixels->log2_chroma_w == 0;
  plan.matrix = Tagged(first.colorspace, tags.color_space, AVCOL_SPC_UNSPECIFIED);
  if (plan.matrix == AVCOL_SPC_UNSPECIFIED || plan.matrix == AVCOL_SPC_RESERVED) {
    plan.matrix = GuessMatrix(first.width, first.height);
    plan.matrixGuessed = true;
  }
  plan.range = Tagged(first.color_range, tags.color_range, AVCOL_RANGE_UNSPECIFIED);
  if (plan.range == AVCOL_RANGE_UNSPECIFIED) {
    // The JPEG-range pixel formats of MJPEG say it in their name.
    const bool jpeg = pixels != nullptr && std::string(pixels->name).rfind("yuvj", 0) == 0;
    plan.range = plan.rgb || plan.grey || jpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    plan.rangeGuessed = true;
  }
  plan.transfer = Tagged(first.color_trc, tags.color_trc, AVCOL_TRC_UNSPECIFIED);
  plan.primaries = Tagged(first.color_primaries, tags.color_primaries, AVCOL_PRI_UNSPECIFIED);
  plan.toneMap = options.tonemap && IsHdr(plan.transfer);
  return plan;
}

bool DisplayPlan::QuickToConvert() const {
  static constexpr AVPixelFormat kFormats[] = {AV_PIX_FMT_YUV420P,     AV_PIX_FMT_YUV422P,
                                               AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE,
                                               AV_PIX_FMT_YUV420P12LE, AV_PIX_FMT_YUV422P12LE};
  static constexpr AVColorSpace kMatrices[] = {AVCOL_SPC_BT709,     AVCOL_SPC_FCC,       AVCOL_SPC_BT470BG,
                                               AVCOL_SPC_SMPTE170M, AVCOL_SPC_SMPTE240M, AVCOL_SPC_YCGCO,
                                               AVCOL_SPC_BT2020_NCL};
  return std::find(std::begin(kFormats), std::end(kFormats), pixelFormat) != std::end(kFormats) &&
         std::find(std::begin(kMatrices), std::end(kMatrices), matrix) != std::end(kMatrices);
}

bool DisplayPlan::ConvertsColours() const {
  return !grey && (rgb || fullChroma || !IsBt601(matrix) || range != AVCOL_RANGE_MPEG);
}

bool DisplayPlan::WriterChangesMatrix() const {
  return !toneMap && ConvertsColours() && !rgb && !fullChroma && range == AVCOL_RANGE_MPEG &&
         (pixelFormat == AV_PIX_FMT_YUV420P || pixelFormat == AV_PIX_FMT_YUV422P) &&
         LimitedRangeChangeToBt601(matrix).has_value();
}

bool DisplayPlan::PassesThrough(const AVFrame& frame) const {
  return !deinterlace && !turn && !toneMap && (!ConvertsColours() || WriterChangesMatrix()) &&
         frame.width == width && frame.height == height && frame.format == PictureFormat();
}

AVPixelFormat DisplayPlan::PictureFormat() const {
  // zscale's conversions and the tone mapping end in 4:2:2; the colorspace filter keeps the format.
  const bool zscaled = toneMap || (ConvertsColours() && !QuickToConvert());
  if (zscaled) return AV_PIX_FMT_YUV422P;
  if (pixelFormat == AV_PIX_FMT_YUV420P || pixelFormat == AV_PIX_FMT_YUV422P) return pixelFormat;
  return AV_PIX_FMT_YUYV422;
}

std::string DisplayPlan::Filters() const {
  std::string chain;
  const auto add = [&](const std::string& filter) {
    if (filter.empty()) return;
    if (!chain.empty()) chain += ',';
    chain += filter;
  };
  if (deinterlace) {
    add(Format("bwdif=mode=send_frame:parity=%s:deint=%s", topFieldFirst ? "tff" : "bff",
               deinterlaceEveryFrame ? "all" : "interlaced"));
  }
  if (turn) add(TurnFilters(orientation));
  // From each frame as it comes: a later frame may have another size, which the last filter scales
  // to the pictures' size.
  add("crop=w=floor(iw/2)*2:h=ih:x=0:y=0");
  // zscale numbers matrices, transfers and primaries as the frames' tags do. It keeps the transfer
  // and primaries, given as the same on both sides, and converts the matrix, the range and a chroma
  // sample per pixel (halved with a filter, not dropped).
  const char* inputRange = range == AVCOL_RANGE_JPEG ? "full" : "limited";
  const int inputMatrix = rgb ? AVCOL_SPC_RGB : matrix;
  if (toneMap) {
    const int primariesIn = primaries == AVCOL_PRI_UNSPECIFIED ? AVCOL_PRI_BT2020 : primaries;
    // Every side given: a frame's own tags, which each zscale would otherwise read, may be missing.
    add(
        Format("zscale=tin=%d:pin=%d:min=%d:rin=%s:t=linear:p=%d:npl=100,format=gbrpf32le,"
               "zscale=tin=linear:pin=%d:t=linear:p=709,tonemap=hable:desat=0,"
               "zscale=tin=linear:pin=709:t=709:p=709:m=170m:r=limited,format=yuv422p",
               transfer, primariesIn, inputMatrix, inputRange, primariesIn, primariesIn));
  } else if (ConvertsColours() && !WriterChangesMatrix()) {
    const int kept =
        transfer == AVCOL_TRC_UNSPECIFIED || transfer == AVCOL_TRC_RESERVED ? AVCOL_TRC_BT709 : transfer;
    const int keptPrimaries =
        primaries == AVCOL_PRI_UNSPECIFIED || primaries == AVCOL_PRI_RESERVED ? AVCOL_PRI_BT709 : primaries;
    if (QuickToConvert()) {
      // Several times faster than zscale at 1080p, for the subsampled formats it knows. It ignores
      // transfer and primaries when fast, but wants ones it knows on both sides.
      add(
          Format("colorspace=fast=1:ispace=%d:irange=%s:iprimaries=bt709:itrc=bt709:space=smpte170m:"
                 "range=tv:primaries=bt709:trc=bt709",
                 matrix, range == AVCOL_RANGE_JPEG ? "pc" : "tv"));
    } else {
      add(Format("zscale=tin=%d:t=%d:pin=%d:p=%d:min=%d:rin=%s:m=170m:r=limited,format=yuv422p", kept, kept,
                 keptPrimaries, keptPrimaries, inputMatrix, inputRange));
    }
  }
  // What is left is BT.601 limited-range 4:2:2 or 4:2:0: kept as planes (the scaler passes frames of
  // the pictures' size through), or repacked byte for byte (nearest neighbour takes libswscale's
  // unscaled path); or grey, whose range libswscale follows. Frames of another size are scaled.
  add(Format("scale=%d:%d:flags=neighbor+accurate_rnd+bitexact,format=%s", width, height,
             av_get_pix_fmt_name(PictureFormat())));
  return chain;
}

}  // namespace znsshot::sources
