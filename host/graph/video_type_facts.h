// video_type_facts.h: what a video media type tells of its pictures, for graphs whose decoders
// are the system's: sizes, picture aspect, frame rate, interlacing and colour, in `info`'s words.
#pragma once

#include <optional>
#include <string>

#include "host/sources/video_facts.h"
#include "platform/dshow.h"

namespace znsshot::graph {

struct VideoTypeFacts {
  int32_t width = 0;  // of the frames as the type stores them
  int32_t height = 0;
  REFERENCE_TIME frameDuration = 0;  // 0: the type does not say
  sources::VideoFacts video;         // the container, codec, times and audio are the graph's to tell
};

// Either video-info layout; nothing for another format type, a block shorter than its layout's
// header, or a picture of no size. Only VIDEOINFOHEADER2 tells aspect, interlacing and colour; no
// media type tells a rotation.
std::optional<VideoTypeFacts> ReadVideoTypeFacts(const AM_MEDIA_TYPE& type);

// "YUY2", "RGB24", the FourCC of a FourCC subtype, else the identifier's text.
std::string MediaSubtypeName(const GUID& subtype);

}  // namespace znsshot::graph
