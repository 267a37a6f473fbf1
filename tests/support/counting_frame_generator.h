// counting_frame_generator.h: YUY2 frames that carry their own number, with a gate that holds the stream at a
// frame.
#pragma once

#include <vector>

#include "baseclasses/media_type.h"
#include "host/graph/frame_generator.h"
#include "support/frame_gate.h"

namespace znsshot::test {

class CountingFrameGenerator : public graph::FrameGenerator {
 public:
  struct Size {
    LONG width;
    LONG height;
  };
  static constexpr REFERENCE_TIME kFrameDuration = 333333;  // 30 frames per second
  static constexpr LONG kSyncEvery = 10;                    // frames 0, 10, 20, ... are sync points

  // Offers one YUY2 type per size, the first preferred.
  CountingFrameGenerator(std::vector<Size> sizes, LONG frameCount);

  static CMediaType Yuy2Type(Size size);
  // The frame number written into the first bytes of a frame.
  static LONG FrameNumberOf(const std::vector<BYTE>& firstBytes);
  // The bytes of frame `number`, as FillNextFrame writes them.
  static std::vector<BYTE> FrameContent(LONG number, Size size);

  // Frame `frame` carries the current type as a format change.
  void AttachTypeAt(LONG frame) { m_attachAt = frame; }
  // Seeks start at the sync point at or before the position, as a decoder of key frames would.
  void SeekToSyncPoints() { m_seekToSyncPoints = true; }
  // Making frame `frame` fails with `error`.
  void FailAt(LONG frame, HRESULT error) {
    m_failAt = frame;
    m_failure = error;
  }
  // Every seek fails with `error` (S_OK: seeks work again), as a damaged file fails its start.
  void FailSeeks(HRESULT error) { m_seekFailure = error; }
  // The streaming thread waits before making frame `frame` until ReleaseHold().
  void HoldBefore(LONG frame) { m_gate.HoldBefore(frame); }
  bool WaitUntilHeld(DWORD timeoutMs) { return m_gate.WaitUntilHeld(timeoutMs); }
  void ReleaseHold() { m_gate.Open(); }

  HRESULT GetMediaType(int position, CMediaType* type) const override;
  HRESULT CheckMediaType(const CMediaType* type) const override;
  HRESULT SetMediaType(const CMediaType* type) override;
  LONG FrameBytes() const override;
  REFERENCE_TIME Duration() const override;
  HRESULT Seek(REFERENCE_TIME position) override;
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override;

 private:
  const std::vector<Size> m_sizes;
  const LONG m_frameCount;
  Size m_size;
  CMediaType m_type;
  LONG m_next = 0;
  LONG m_attachAt = -1;
  bool m_seekToSyncPoints = false;
  LONG m_failAt = -1;
  HRESULT m_failure = S_OK;
  HRESULT m_seekFailure = S_OK;

  FrameGate m_gate;
};

}  // namespace znsshot::test
