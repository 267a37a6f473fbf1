// push_source_pin.h: the push source's output pin: a thread that writes generated frames into samples, one
// that delivers them, and what a seek or a new rate does to them.
#pragma once

#include <atomic>
#include <thread>

#include "baseclasses/base_output_pin.h"
#include "baseclasses/source_seeking.h"
#include "host/graph/frame_generator.h"
#include "host/graph/handoff_queue.h"
#include "platform/com_ptr.h"

namespace znsshot::graph {

// Delivers the generator's frames while the filter is paused or running. A filling thread writes them
// into samples a few frames ahead of the delivering thread, which alone calls downstream (new
// segment, samples, end of stream) and so keeps the stream's order; writing a frame thus overlaps
// delivering the one before.
// Sample times count from zero at the start of each segment (a start from stopped, a seek); media
// times are the generator's. The first sample of a segment and the first after a flush carry the
// discontinuity flag; frames before a segment's start are preroll. Seeking (CSourceSeeking) is on the
// positions of the generator's stream: a new start or rate restarts the stream, a new stop ends the
// running one there.
//
// Locks: the filter calls Active and Inactive under its own lock, so the filter lock comes before
// ChangeLock() (which serialises starts, stops, seeks and flushes); the seeking's position lock and
// the queue's lock are leaves. The streaming threads take neither the filter lock nor ChangeLock().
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
  // discontinuity; the segment and its times go on. Frames made but not yet delivered when the
  // flush begins are dropped with the ones downstream held.
  HRESULT Flush();

 protected:
  REFERENCE_TIME StreamDuration() const override;
  HRESULT ChangeStart(const Segment& next) override;
  // A new rate starts a new segment from where the stream is.
  HRESULT ChangeRate(const Segment& next) override;

 private:
  enum class Resume { NewSegment, SameSegment };
  // The streaming threads are done and have said so (or were asked to stop): a success code of our own.
  static constexpr HRESULT kStreamEnded = HRESULT(0x00040001);
  // Frames written into samples and waiting for the delivering thread.
  static constexpr size_t kFilledAhead = 2;

  // A filled sample, or without one the stream's last word: S_FALSE for its end, or a failure.
  struct Filled {
    ComPtr<IMediaSample> sample;
    GeneratedFrame frame;
    HRESULT result = S_OK;
  };

  void StartStreaming(Resume resume);
  void StopStreaming();
  // Flushes downstream around a stop of the streaming threads, then lets `change` act on the
  // stopped stream and resumes it. Only while streaming.
  template <typename Change>
  void RestartStreaming(Resume resume, Change change);
  // The filling thread: samples until the stream ends or fails, or the queue closes.
  void Fill(Segment segment);
  Filled FillNextSample(const Segment& segment, bool discontinuity);
  // The delivering thread.
  void Stream(Segment segment, Resume resume);
  // Every way out of the delivering thread passes here: an end or a failure the pin did not ask for
  // is told downstream (end of stream) or to the graph (EC_ERRORABORT), so nobody waits on a stream
  // that is gone.
  void EndStream(HRESULT hr);
  // One filled sample: S_OK delivered; kStreamEnded when the end of stream went out or the stop
  // was asked for; otherwise what failed, or S_FALSE from downstream.
  HRESULT DeliverFilled(Filled& filled);
  // A new segment: `change` commits it (and seeks the generator) with the stream stopped, then the
  // stream starts again on it. What `change` returns, or E_OUTOFMEMORY.
  template <typename Change>
  HRESULT RestartSegment(Change change);
  void RequestStop();
  bool StopRequested() const;

  FrameGenerator* const m_generator;
  bool m_streaming = false;  // under ChangeLock(): streaming threads belong to the active state
  std::atomic<bool> m_stopRequested{false};
  HandoffQueue<Filled> m_filled{kFilledAhead};
  std::thread m_filling;
  std::thread m_delivering;
};

}  // namespace znsshot::graph
