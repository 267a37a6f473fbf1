// frame_hold_filter.h: a YUY2 copying transform that holds the stream at a time, for graphs whose
// source the host does not own. It takes either video-info layout and gives the first one, and
// brings YUY2 tagged with another matrix or full range to BT.601 limited range as it copies.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "baseclasses/transform_filter.h"
#include "host/graph/frame_hold_state.h"
#include "pixel/yuy2_colour.h"

namespace znsshot::graph {

// Sits in front of the snapshot filter, counts the samples that go by and holds the first sample whose
// interval, counted from the segment's start and lasting the type's frame duration as the snapshot
// filter counts it, ends after the hold's time. A stop, a flush or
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
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  STDMETHODIMP Stop() override;

 private:
  FrameHoldFilter();

  FrameHoldState m_hold;
  std::atomic<REFERENCE_TIME> m_segmentStart{0};
  REFERENCE_TIME m_frameDuration = 0;        // of the input's type; 0: the samples' own stops
  std::optional<Yuy2ColourChange> m_colour;  // streaming thread's, set at connection
};

}  // namespace znsshot::graph
