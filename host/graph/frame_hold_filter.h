// frame_hold_filter.h: a YUY2 copying transform that holds the stream at a time, for graphs whose
// source the host does not own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "baseclasses/transform_filter.h"
#include "host/graph/frame_hold.h"

namespace znsshot::graph {

// Sits in front of the snapshot filter and holds the first sample whose stop time, counted from the
// segment's start as the snapshot filter counts it, lies after the hold's time. A stop, a flush or
// the end of the stream ends any hold for good, so that no state change waits on the host.
class FrameHoldFilter : public CTransformFilter {
 public:
  // The new filter holds one reference for the caller.
  static HRESULT Create(FrameHoldFilter** filter);

  // The host's side of the hold; lives as long as the filter.
  FrameHold& Hold() { return m_hold; }

  HRESULT CheckInputType(const CMediaType* input) override;
  HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT Transform(IMediaSample* input, IMediaSample* output) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  STDMETHODIMP Stop() override;

 private:
  class HoldState : public FrameHold {
   public:
    void HoldFrom(REFERENCE_TIME time) override;
    void Release() override;
    void ReleaseRepeating(std::chrono::milliseconds interval) override;
    Reached WaitUntilHeld(DWORD timeoutMs) override;
    std::string LastError() const override { return {}; }

    // Streaming side: true when the sample ending at `stop` is held, once the host lets it go.
    bool WaitIfHeld(REFERENCE_TIME stop);
    // After the held sample went: true when it is to go once more, after the interval.
    bool WaitToRepeat();
    // No hold from here on; `ended` says the stream ended before reaching one.
    void End(bool ended);

   private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<REFERENCE_TIME> m_holdFrom;
    bool m_held = false;
    bool m_ended = false;
    bool m_released = false;
    bool m_repeating = false;
    std::chrono::milliseconds m_repeatInterval{0};
  };

  FrameHoldFilter();

  HoldState m_hold;
  std::atomic<REFERENCE_TIME> m_segmentStart{0};
};

}  // namespace znsshot::graph
