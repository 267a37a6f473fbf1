// converter_layout.h: how a frame of each source format the colour converter takes lies in a
// sample, read from its media type.
#pragma once

#include <optional>
#include "baseclasses/media_type.h"

#include "pixel/to_yuy2.h"
#include "pixel/yuy2_colour.h"

struct ConverterLayout {
  Yuy2Source format = Yuy2Source::RGB24;
  LONG width = 0;             // even
  LONG height = 0;            // positive; even for the 4:2:0 formats
  LONG planeOffsets[3] = {};  // of each plane's top row in the sample
  LONG strides[3] = {};       // negative for a bottom-up RGB picture
  LONG sampleBytes = 0;       // what one frame needs
  LONG yuy2Bytes = 0;         // what its YUY2 frame needs
  REFERENCE_TIME frameDuration = 0;
  // For YUV tagged with another matrix or full range: what brings the YUY2 to BT.601 limited.
  std::optional<Yuy2ColourChange> colour;
};

// A video type with either video-info layout of a format the converter takes, a size it can convert
// (even width; even height for 4:2:0) and frame sizes that fit a LONG. False for any other.
bool ReadConverterLayout(const CMediaType& type, ConverterLayout* layout);

// The YUY2 type the converter offers for a layout: the same size and frame duration, top row first.
HRESULT Yuy2TypeOf(const ConverterLayout& layout, CMediaType* type);

// The picture a sample of the layout holds, for ConvertToYUY2.
Yuy2SourcePicture PictureIn(const ConverterLayout& layout, const BYTE* sample);
