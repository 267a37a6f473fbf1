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

// The source streams on two threads: frames are made on its filling thread (FillNextFrame) a few ahead
// of its delivering thread, which tells the generator of each as it goes downstream (FrameGoing,
// StreamEnded). Those two calls may come while a later frame is being made, and touch nothing
// FillNextFrame uses; otherwise the source never calls the generator from two threads at once: types
// are set by the connection protocol and seeks are made while both threads are stopped. Duration
// alone may be asked at any time, from any thread.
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

  // On the delivering thread, in the frames' order: `frame` is about to go downstream for the
  // time after `times` (0 the first). It may wait there; false: it does not go (again). The frame's
  // newType is already on its way and reads null here.
  virtual bool FrameGoing(const GeneratedFrame& frame, int times) { return times == 0; }
  // On the delivering thread: the stream ended or failed after the last frame that went.
  virtual void StreamEnded() {}
};

}  // namespace znsshot::graph
