// ffmpeg_facts.cpp: tags and numbers of a stream turned into what `info` tells.
#include "host/sources/ffmpeg_facts.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>

namespace znsshot::sources {
namespace {

// BT470BG and SMPTE170M are two tags for the same coefficients, so both read BT.601. FFmpeg's name
// for the rest may be null, which a std::string must not be built from.
std::string MatrixWords(AVColorSpace matrix) {
  switch (matrix) {
    case AVCOL_SPC_BT709:
      return "BT.709";
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return "BT.601";
    case AVCOL_SPC_BT2020_NCL:
      return "BT.2020";
    case AVCOL_SPC_BT2020_CL:
      return "BT.2020 constant luminance";
    case AVCOL_SPC_SMPTE240M:
      return "SMPTE 240M";
    case AVCOL_SPC_FCC:
      return "FCC";
    default:
      const char* name = av_color_space_name(matrix);
      return name != nullptr ? name : "unknown";
  }
}

// A missing tag is told here, while for the matrix and the range DescribeVideo adds it from the
// plan's guessed flags.
std::string TransferWords(AVColorTransferCharacteristic transfer) {
  switch (transfer) {
    case AVCOL_TRC_UNSPECIFIED:
      return "not tagged";
    case AVCOL_TRC_BT709:
      return "BT.709";
    case AVCOL_TRC_SMPTE170M:
      return "BT.601";
    case AVCOL_TRC_IEC61966_2_1:
      return "sRGB";
    case AVCOL_TRC_SMPTE2084:
      return "PQ (HDR)";
    case AVCOL_TRC_ARIB_STD_B67:
      return "HLG (HDR)";
    default:
      const char* name = av_color_transfer_name(transfer);
      return name != nullptr ? name : "unknown";
  }
}

// The stream's own tag wins. Only when it names no order do the first frame's flags decide, and
// the words then say so.
std::string FieldOrderWords(AVFieldOrder order, const AVFrame& first) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE:
      return "progressive";
    case AV_FIELD_TT:
      return "interlaced, top field first";
    case AV_FIELD_BB:
      return "interlaced, bottom field first";
    case AV_FIELD_TB:
      return "interlaced, bottom field shown first (top stored first)";
    case AV_FIELD_BT:
      return "interlaced, top field shown first (bottom stored first)";
    default:
      if (first.interlaced_frame == 0) return "progressive (not tagged)";
      return first.top_field_first ? "interlaced, top field first (from the frames)"
                                   : "interlaced, bottom field first (from the frames)";
  }
}

// A long name and its short one: "Matroska / WebM (matroska,webm)".
std::string Named(const char* longName, const char* name) {
  // FFmpeg may carry no long name for a format or codec; the short one then stands alone, without
  // brackets. `name` must not be null.
  if (longName == nullptr || *longName == '\0') return name;
  return std::string(longName) + " (" + name + ")";
}

}  // namespace

// `format` must be opened and `codec` must have its codec set, since both are followed without a
// check.
VideoFacts DescribeVideo(const AVFormatContext& format, const AVStream& stream, const AVCodecContext& codec,
                         const AVFrame& first, const DisplayPlan& plan) {
  VideoFacts facts;
  facts.container = Named(format.iformat->long_name, format.iformat->name);
  facts.codec = Named(codec.codec->long_name, codec.codec->name);
  const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(first.format));
  facts.pixelFormat = pixels != nullptr ? pixels : "unknown";
  facts.storedWidth = first.width;
  facts.storedHeight = first.height;

  AVRational aspect = av_guess_sample_aspect_ratio(
      const_cast<AVFormatContext*>(&format), const_cast<AVStream*>(&stream), const_cast<AVFrame*>(&first));
  // FFmpeg gives 0/1 for an unknown aspect, which would shrink the width to nothing; such pixels
  // count as square.
  if (aspect.num <= 0 || aspect.den <= 0) aspect = {1, 1};
  av_reduce(&aspect.num, &aspect.den, aspect.num, aspect.den, 1 << 16);
  facts.sampleAspect = {aspect.num, aspect.den};
  // The sample aspect widens or narrows the picture before it is turned; the frames' own width
  // (an odd one cropped) is what gets widened.
  const bool sideways = plan.turn && plan.orientation.quarterTurns % 2 != 0;
  // The plan's size is that of the turned picture, so a quarter turn is undone here to find the
  // frames' own width. Frames of 1440x1080 turned once are 1080x1440 in the plan and 1440x1080
  // again here.
  const int32_t framesWidth = sideways ? plan.height : plan.width;
  const int32_t framesHeight = sideways ? plan.width : plan.height;
  // Only the width is scaled, rounded to the nearest: 1440 at 4:3 gives 1920, which a quarter turn
  // then shows as 1080x1920. An extreme aspect still leaves one pixel.
  const int32_t shownWidth =
      std::max<int32_t>(1, static_cast<int32_t>(av_rescale(framesWidth, aspect.num, aspect.den)));
  facts.displayWidth = sideways ? framesHeight : shownWidth;
  facts.displayHeight = sideways ? shownWidth : framesHeight;
  // Told even when the plan does not turn the picture; the display size is then the unturned one.
  facts.rotation = plan.orientation.quarterTurns * 90;
  facts.mirrored = plan.orientation.mirrored;
  facts.rotationApplied = plan.turn;

  // The same choice Open makes for numbering frames, so the rate told and the frame numbers agree.
  const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
  if (rate.num > 0 && rate.den > 0) facts.frameRate = {rate.num, rate.den};
  // The container's average and the rate its stamps step at differ when frames vary in length.
  if (stream.avg_frame_rate.num > 0 && stream.r_frame_rate.num > 0) {
    const double average = av_q2d(stream.avg_frame_rate), stepped = av_q2d(stream.r_frame_rate);
    // One percent of leeway: 29.97 against 30 is still constant, 24 against 30 is variable.
    facts.variableRate = std::fabs(average - stepped) > 0.01 * stepped;
  }
  facts.fieldOrder = FieldOrderWords(stream.codecpar->field_order, first);
  facts.deinterlaced = plan.deinterlace;
  if (plan.rgb) {
    facts.matrix = "none (RGB)";
  } else {
    facts.matrix = MatrixWords(plan.matrix);
    if (plan.matrixGuessed) facts.matrix += " (not tagged, guessed from the size)";
  }
  // A range other than full, an unspecified one included, is told as limited.
  facts.range = plan.range == AVCOL_RANGE_JPEG ? "full (0-255)" : "limited (16-235)";
  if (plan.rangeGuessed) facts.range += " (not tagged)";
  facts.transfer = TransferWords(plan.transfer);
  facts.toneMapped = plan.toneMap;
  // FFmpeg leaves the count at 0 when the container does not tell it, so 0 means unknown.
  facts.frameCount = stream.nb_frames > 0 ? stream.nb_frames : 0;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    facts.audio |= format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
  }
  return facts;
}

}  // namespace znsshot::sources
