// display_plan.h: the choice of what a decoded stream needs to look as a viewer sees it: which
// filters, and the colours it is taken to have (Linux).
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "host/sources/source_options.h"

namespace znsshot::sources {

// What a display matrix asks for, in the turns a viewer makes: clockwise quarter turns, then a
// left-right mirror.
struct Orientation {
  int32_t quarterTurns = 0;
  bool mirrored = false;
};

struct DisplayPlan {
  Orientation orientation;  // as the file says; applied when `turn` is set
  bool turn = false;
  bool deinterlace = false;
  bool deinterlaceEveryFrame = false;  // the stream is interlaced but its frames do not say so
  bool topFieldFirst = true;
  bool toneMap = false;
  // The stream's colours; where it does not tag them, what players take them to be.
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  bool matrixGuessed = false;
  bool rangeGuessed = false;
  AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // the first frame's
  bool rgb = false;                             // the frames hold RGB samples: there is no matrix to undo
  bool grey = false;                            // ... or only luma
  bool fullChroma = false;  // ... or a chroma sample for every pixel, which packing halves
  // The pictures, turned and an odd width cropped by its last column; and before turning.
  int32_t width = 0;
  int32_t height = 0;
  int32_t uprightWidth = 0;
  int32_t uprightHeight = 0;

  // The libavfilter chain between the buffer source and the sink, e.g. "transpose=clock,scale=...".
  std::string Filters() const;
  // What the chain's pictures come out as: BT.601 limited-range 8-bit 4:2:0 or 4:2:2 planes where
  // the frames are that by then (packing them is left to whoever writes the picture), packed YUY2
  // otherwise.
  AVPixelFormat PictureFormat() const;
  // Whether the matrix is changed as the pictures are written rather than by a filter: for 8-bit
  // limited-range 4:2:0 or 4:2:2 of a matrix whose luma weights the writer knows.
  bool WriterChangesMatrix() const;
  // Whether the chain hands frames like `frame` on as they are: nothing to deinterlace, turn, convert
  // or repack, and of the pictures' size and format already.
  bool PassesThrough(const AVFrame& frame) const;

 private:
  // The colour conversion can go through libavfilter's colorspace filter rather than zscale.
  bool QuickToConvert() const;
  // Whether the frames' matrix or range must be converted on the way.
  bool ConvertsColours() const;
};

// The display matrix's turns, as the reference player reads them; none without a matrix.
Orientation OrientationOf(const AVStream& stream);

// Decided once from the stream and its first decoded frame.
DisplayPlan PlanDisplay(const AVStream& stream, const AVFrame& first, const ViewOptions& options);

// BT.709 for a high-definition picture, BT.601 below, as players guess for an untagged stream.
AVColorSpace GuessMatrix(int32_t width, int32_t height);

}  // namespace znsshot::sources
