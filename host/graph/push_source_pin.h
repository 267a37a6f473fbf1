// push_source_pin.h: the push source's output pin: a streaming thread that delivers generated frames, and
// seeking.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "baseclasses/base_output_pin.h"
#include "host/graph/frame_generator.h"

namespace znsshot::graph {

// Delivers the generator's frames from its own thread while the filter is paused or running.
// Sample times count from zero at the start of each segment (a start from stopped, a seek); media
// times are the generator's. The first sample of a segment and the first after a flush carry the
// discontinuity flag; frames before a segment's start are preroll. Seeking is in TIME_FORMAT_MEDIA_TIME,
// the positions of the generator's stream.
//
// Locks: the filter calls Active and Inactive under its own lock, so the filter lock comes before
// m_controlLock (which serialises starts, stops, seeks and flushes); m_positionLock is a leaf.
// The streaming thread takes neither the filter lock nor m_controlLock.
class PushSourcePin : public CBaseOutputPin, public IMediaSeeking {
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

  // IMediaSeeking
  STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
  STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
  STDMETHODIMP IsFormatSupported(const GUID* format) override;
  STDMETHODIMP QueryPreferredFormat(GUID* format) override;
  STDMETHODIMP GetTimeFormat(GUID* format) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
  STDMETHODIMP SetTimeFormat(const GUID* format) override;
  STDMETHODIMP GetDuration(LONGLONG* duration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override;
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
  STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  STDMETHODIMP SetRate(double rate) override;
  STDMETHODIMP GetRate(double* rate) override;
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

 private:
  struct Segment {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    double rate = 1.0;
  };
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
  void RequestStop();
  bool StopRequested();
  Segment CurrentSegment();
  REFERENCE_TIME Duration() const;
  // Where the stream ends: its duration, or nowhere in particular when the length is unknown (0).
  REFERENCE_TIME End() const;

  FrameGenerator* const m_generator;
  std::mutex m_controlLock;
  bool m_streaming = false;  // a streaming thread belongs to the active state

  std::mutex m_positionLock;
  Segment m_segment;
  REFERENCE_TIME m_current = 0;  // position of the last frame delivered, or of the seek
  bool m_stopRequested = false;
  std::thread m_thread;
};

}  // namespace znsshot::graph
