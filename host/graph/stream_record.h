// stream_record.h: one thing a renderer saw arrive on its input pin, in the order it came.
#pragma once

#include <optional>
#include <vector>

#include "baseclasses/media_type.h"

namespace znsshot::graph {

struct StreamRecord {
  enum class Kind { Sample, NewSegment, BeginFlush, EndFlush, EndOfStream };
  Kind kind = Kind::Sample;

  // Kind::Sample
  bool hasTime = false;      // GetTime gave a start
  bool hasStopTime = false;  // ... and a stop
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  bool hasMediaTime = false;
  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  bool syncPoint = false;
  bool discontinuity = false;
  bool preroll = false;
  LONG length = 0;
  std::optional<CMediaType> attachedType;
  std::vector<BYTE> firstBytes;

  // Kind::NewSegment
  REFERENCE_TIME segmentStart = 0;
  REFERENCE_TIME segmentStop = 0;
  double rate = 0.0;
};

}  // namespace znsshot::graph
