// pass_through_filter.h: a CTransformFilter that copies YUY2 video through and notes what went by.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "baseclasses/transform_filter.h"

namespace znsshot::test {

class PassThroughFilter : public CTransformFilter {
 public:
  struct Segment {
    REFERENCE_TIME start;
    REFERENCE_TIME stop;
    double rate;
  };

  // The new filter holds one reference for the caller.
  static HRESULT Create(PassThroughFilter** filter);

  HRESULT CheckInputType(const CMediaType* input) override;
  HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT Transform(IMediaSample* input, IMediaSample* output) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT BeginFlush() override;

  // A downstream filter that gives up: from the sample of frame `frame` on, Receive answers
  // `answer` without passing anything on.
  void RefuseFrom(LONGLONG frame, HRESULT answer) {
    m_refuseFrom = frame;
    m_refusal = answer;
  }
  // NewSegment answers `answer` once it has noted the segment.
  void RefuseNewSegment(HRESULT answer) { m_segmentAnswer = answer; }

  // Media start times of the samples copied, and the segments seen, oldest first.
  std::vector<LONGLONG> MediaStarts() const;
  std::vector<Segment> Segments() const;
  void ClearSeen();
  // True once a flush has begun since the last ClearSeen.
  bool WaitForFlush(DWORD timeoutMs);

 private:
  PassThroughFilter();

  // Set before the graph runs.
  LONGLONG m_refuseFrom = -1;
  HRESULT m_refusal = S_OK;
  HRESULT m_segmentAnswer = S_OK;

  mutable std::mutex m_seenLock;
  std::condition_variable m_flushed;
  bool m_flushBegan = false;
  std::vector<LONGLONG> m_mediaStarts;
  std::vector<Segment> m_segments;
};

}  // namespace znsshot::test
