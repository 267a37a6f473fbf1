// push_source_pin.h: the push source's output pin: a streaming thread that delivers generated frames, and
// what a seek or a new rate does to it.
#pragma once

#include <atomic>
#include <thread>

#include "baseclasses/base_output_pin.h"
#include "baseclasses/source_seeking.h"
#include "host/graph/frame_generator.h"

namespace znsshot::graph {

// Delivers the generator's frames from its own thread while the filter is paused or running.
// Sample times count from zero at the start of each segment (a start from stopped, a seek); media
// times are the generator's. The first sample of a segment and the first after a flush carry the
// discontinuity flag; frames before a segment's start are preroll. Seeking (CSourceSeeking) is on the
// positions of the generator's stream: a new start or rate restarts the stream, a new stop ends the
// running one there.
//
// Locks: the filter calls Active and Inactive under its own lock, so the filter lock comes before
// ChangeLock() (which serialises starts, stops, seeks and flushes); the seeking's position lock is
// a leaf. The streaming thread takes neither the filter lock nor ChangeLock().
class PushSourcePin : public CBaseOutputPin, public CSourceSeeking {
 public:
  PushSourcePin(CBaseFilter* filter, CCritSec* filterLock, FrameGenerator* generator, HRESULT* result);
  ~PushSourcePin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** object) override;

  // Connection.
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  // Streaming starts on the way from stopped to paused and ends on the way to stopped.
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Quality messages from downstream change nothing: the source delivers every frame.
  STDMETHODIMP Notify(IBaseFilter* sender, Quality quality) override;

  // Flushes downstream and resumes with the frame after the last one made, marked as a
  // discontinuity; the segment and its times go on.
  HRESULT Flush();

 protected:
  REFERENCE_TIME StreamDuration() const override;
  HRESULT ChangeStart(const Segment& next) override;
  // A new rate starts a new segment from where the stream is.
  HRESULT ChangeRate(const Segment& next) override;

 private:
  enum class Resume { NewSegment, SameSegment };
  // The streaming thread is done and has said so (or was asked to stop): a success code of our own.
  static constexpr HRESULT kStreamEnded = HRESULT(0x00040001);

  void StartStreaming(Resume resume);
  void StopStreaming();
  // Flushes downstream around a stop of the streaming thread, then lets `change` act on the
  // stopped stream and resumes it. Only while streaming.
  template <typename Change>
  void RestartStreaming(Resume resume, Change change);
  void Stream(Resume resume);
  // Every way out of the streaming thread passes here: an end or a failure the pin did not ask for
  // is told downstream (end of stream) or to the graph (EC_ERRORABORT), so nobody waits on a stream
  // that is gone.
  void EndStream(HRESULT hr);
  // One frame: S_OK delivered; kStreamEnded when the end of stream went out or the stop was asked
  // for; otherwise what failed, or S_FALSE from downstream.
  HRESULT DeliverNextFrame(const Segment& segment, bool discontinuity);
  // A new segment: `change` commits it (and seeks the generator) with the stream stopped, then the
  // stream starts again on it. What `change` returns, or E_OUTOFMEMORY.
  template <typename Change>
  HRESULT RestartSegment(Change change);
  void RequestStop();
  bool StopRequested() const;

  FrameGenerator* const m_generator;
  bool m_streaming = false;  // under ChangeLock(): a streaming thread belongs to the active state
  std::atomic<bool> m_stopRequested{false};
  std::thread m_thread;
};

}  // namespace znsshot::graph
