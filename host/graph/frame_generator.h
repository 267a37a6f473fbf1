// frame_generator.h: what the push source asks of whatever makes its frames.
#pragma once

#include "platform/dshow.h"

class CMediaType;

namespace znsshot::graph {

// One frame as the generator made it. Times are positions in the generator's own stream, from its
// beginning, in 100 ns units; the source turns them into sample times of the current segment.
struct GeneratedFrame {
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  LONGLONG mediaStart = 0;  // media time, for video the frame number
  LONGLONG mediaStop = 0;
  LONG length = 0;  // bytes written into the buffer
  bool syncPoint = true;
  // A format change from this frame on; attached to the sample. Owned by the generator and valid
  // until its next call.
  const AM_MEDIA_TYPE* newType = nullptr;
};

// The source never calls it from two threads at once: frames are made on its streaming thread,
// types are set by the connection protocol and seeks are made while that thread is stopped.
// Duration alone may be asked at any time, from any thread.
class FrameGenerator {
 public:
  virtual ~FrameGenerator() = default;

  // The types offered in order of preference, as IPin::EnumMediaTypes lists them; VFW_S_NO_MORE_ITEMS
  // past the last.
  virtual HRESULT GetMediaType(int position, CMediaType* type) const = 0;
  virtual HRESULT CheckMediaType(const CMediaType* type) const = 0;
  // The connection settled on type; frames are made in it from now on.
  virtual HRESULT SetMediaType(const CMediaType* type) = 0;
  // Bytes the largest frame of the current type needs.
  virtual LONG FrameBytes() const = 0;

  virtual REFERENCE_TIME Duration() const = 0;
  // The next frame is the one at position, or the nearest one before it the generator can start
  // from (a key frame); position is within [0, Duration()].
  virtual HRESULT Seek(REFERENCE_TIME position) = 0;
  // Writes the next frame into buffer; S_FALSE when the stream has no more frames.
  virtual HRESULT FillNextFrame(BYTE* buffer, LONG capacity, GeneratedFrame* frame) = 0;
};

}  // namespace znsshot::graph
