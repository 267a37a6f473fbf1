// gated_frames.h: a frame generator for the push source whose stream can be held before a frame,
// so that a test knows which frame was the last to pass while it makes its requests.
#pragma once

#include "baseclasses/media_type.h"
#include "host/graph/frame_generator.h"
#include "support/frame_gate.h"

namespace znsshot::test {

class GatedFrames : public graph::FrameGenerator {
 public:
  static constexpr REFERENCE_TIME kFrameDuration = 400000;

  // Frames 0 .. count - 1, each Yuy2Frame(width, height, index) over [index, index + 1) x duration.
  GatedFrames(LONG width, LONG height, LONG count);

  // The delivering thread waits before frame `frame` goes downstream until Open(): every frame
  // before it has passed then.
  void HoldBefore(LONG frame) { m_gate.HoldBefore(frame); }
  bool WaitUntilHeld(DWORD timeoutMs) { return m_gate.WaitUntilHeld(timeoutMs); }
  void Open() { m_gate.Open(); }

  HRESULT GetMediaType(int position, CMediaType* type) const override;
  HRESULT CheckMediaType(const CMediaType* type) const override;
  HRESULT SetMediaType(const CMediaType* type) override;
  LONG FrameBytes() const override;
  REFERENCE_TIME Duration() const override;
  HRESULT Seek(REFERENCE_TIME position) override;
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override;
  bool FrameGoing(const graph::GeneratedFrame& frame, int times) override;

 private:
  const LONG m_width;
  const LONG m_height;
  const LONG m_count;
  const CMediaType m_type;
  LONG m_next = 0;

  FrameGate m_gate;
};

}  // namespace znsshot::test
