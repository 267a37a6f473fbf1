// push_source_pin.cpp: the push source's streaming thread and its IMediaSeeking.
#include "host/graph/push_source_pin.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/com_ptr.h"

namespace znsshot::graph {
namespace {

constexpr DWORD kSeekingCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                       AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetCurrentPos |
                                       AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

bool IsMediaTime(const GUID* format) {
  return format == nullptr || *format == TIME_FORMAT_MEDIA_TIME;
}

// An open end lies at the largest time; a move from there stays in range.
REFERENCE_TIME SaturatingAdd(REFERENCE_TIME a, REFERENCE_TIME b) {
  REFERENCE_TIME sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<REFERENCE_TIME>::max() : std::numeric_limits<REFERENCE_TIME>::min();
}

// The new value of a position under IMediaSeeking::SetPositions flags: relative to its old value,
// or, incrementally (meant for the stop), to the new current position.
REFERENCE_TIME Reposition(REFERENCE_TIME old, REFERENCE_TIME current, const LONGLONG* requested,
                          DWORD flags) {
  switch (flags & AM_SEEKING_PositioningBitsMask) {
    case AM_SEEKING_AbsolutePositioning:
      return *requested;
    case AM_SEEKING_RelativePositioning:
      return SaturatingAdd(old, *requested);
    case AM_SEEKING_IncrementalPositioning:
      return SaturatingAdd(current, *requested);
    default:
      return old;
  }
}

}  // namespace

PushSourcePin::PushSourcePin(CBaseFilter* filter, CCritSec* filterLock, FrameGenerator* generator,
                             HRESULT* result)
    : CBaseOutputPin(TEXT("PushSourcePin"), filter, filterLock, result, L"Output"), m_generator(generator) {
  m_segment.stop = End();
}

PushSourcePin::~PushSourcePin() {
  StopStreaming();
}

STDMETHODIMP PushSourcePin::NonDelegatingQueryInterface(REFIID riid, void** object) {
  if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), object);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, object);
}

HRESULT PushSourcePin::CheckMediaType(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  return m_generator->CheckMediaType(type);
}

HRESULT PushSourcePin::GetMediaType(int position, CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  return m_generator->GetMediaType(position, type);
}

HRESULT PushSourcePin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBaseOutputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  return m_generator->SetMediaType(type);
}

HRESULT PushSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  // Two buffers let the next frame be made while downstream holds the last one.
  request->cBuffers = std::max<LONG>(request->cBuffers, 2);
  request->cbBuffer = std::max<LONG>(request->cbBuffer, m_generator->FrameBytes());
  request->cbAlign = std::max<LONG>(request->cbAlign, 1);
  ALLOCATOR_PROPERTIES actual = {};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cbBuffer < m_generator->FrameBytes() || actual.cBuffers < 1) return E_FAIL;
  return S_OK;
}

HRESULT PushSourcePin::Active() {
  std::lock_guard control(m_controlLock);
  HRESULT hr = CBaseOutputPin::Active();  // commits the allocator
  if (FAILED(hr) || !IsConnected()) return hr;
  // Every start from stopped replays from the last position set by a seek.
  const REFERENCE_TIME start = CurrentSegment().start;
  hr = m_generator->Seek(start);
  if (FAILED(hr)) return hr;
  {
    std::lock_guard position(m_positionLock);
    m_current = start;
  }
  try {
    StartStreaming(Resume::NewSegment);
  } catch (const std::exception&) {
    CBaseOutputPin::Inactive();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT PushSourcePin::Inactive() {
  std::lock_guard control(m_controlLock);
  RequestStop();
  // The decommit releases a thread waiting for a buffer; downstream is already stopped and
  // refuses what the thread still delivers.
  HRESULT hr = CBaseOutputPin::Inactive();
  StopStreaming();
  return hr;
}

STDMETHODIMP PushSourcePin::Notify(IBaseFilter* sender, Quality quality) {
  return S_OK;
}

HRESULT PushSourcePin::Flush() {
  std::lock_guard control(m_controlLock);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (!m_streaming) return S_OK;
  try {
    RestartStreaming(Resume::SameSegment, [] {});
  } catch (const std::exception&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void PushSourcePin::StartStreaming(Resume resume) {
  {
    std::lock_guard position(m_positionLock);
    m_stopRequested = false;
  }
  m_thread = std::thread(&PushSourcePin::Stream, this, resume);
  m_streaming = true;
}

void PushSourcePin::RequestStop() {
  std::lock_guard position(m_positionLock);
  m_stopRequested = true;
}

void PushSourcePin::StopStreaming() {
  RequestStop();
  if (m_thread.joinable()) m_thread.join();
  m_streaming = false;
}

template <typename Change>
void PushSourcePin::RestartStreaming(Resume resume, Change change) {
  // The stop is asked for first, so that the thread takes the refusals of the flush for it rather
  // than for the end of the stream. Downstream refuses samples and releases what it holds while
  // flushing, so the thread runs out of any wait for a buffer or a delivery and sees the request.
  RequestStop();
  DeliverBeginFlush();
  StopStreaming();
  change();
  DeliverEndFlush();
  StartStreaming(resume);
}

void PushSourcePin::Stream(Resume resume) {
  const Segment segment = CurrentSegment();
  HRESULT hr = S_OK;
  if (resume == Resume::NewSegment) hr = DeliverNewSegment(segment.start, segment.stop, segment.rate);
  bool discontinuity = true;
  while (hr == S_OK && !StopRequested()) {
    hr = DeliverNextFrame(segment, discontinuity);
    discontinuity = false;
  }
  EndStream(hr);
}

// Whoever waits for this stream hears how it ended, unless the pin itself stops it.
void PushSourcePin::EndStream(HRESULT hr) {
  if (hr == kStreamEnded || StopRequested()) return;
  // Downstream stopped: the graph is stopping, downstream first, and this pin's own stop follows.
  if (hr == VFW_E_WRONG_STATE || hr == VFW_E_NOT_COMMITTED) return;
  if (hr == S_FALSE) {
    DeliverEndOfStream();  // downstream wants no more
    return;
  }
  m_pFilter->NotifyEvent(EC_ERRORABORT, FAILED(hr) ? hr : E_FAIL, 0);
}

HRESULT PushSourcePin::DeliverNextFrame(const Segment& segment, bool discontinuity) {
  ComPtr<IMediaSample> sample;
  HRESULT hr = GetDeliveryBuffer(sample.Out(), nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;  // VFW_E_NOT_COMMITTED while the graph stops
  if (StopRequested()) return kStreamEnded;

  BYTE* buffer = nullptr;
  hr = sample->GetPointer(&buffer);
  if (FAILED(hr)) return hr;
  GeneratedFrame frame;
  hr = m_generator->FillNextFrame(buffer, sample->GetSize(), &frame);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE || frame.start >= CurrentSegment().stop) {
    DeliverEndOfStream();
    return kStreamEnded;
  }

  // Times of the segment: from zero at its start, scaled by its rate. Frames before the start (the
  // generator began at a key frame before it) come with negative times, marked as preroll.
  REFERENCE_TIME start = REFERENCE_TIME((frame.start - segment.start) / segment.rate);
  REFERENCE_TIME stop = REFERENCE_TIME((frame.stop - segment.start) / segment.rate);
  LONGLONG mediaStart = frame.mediaStart;
  LONGLONG mediaStop = frame.mediaStop;
  sample->SetTime(&start, &stop);
  sample->SetMediaTime(&mediaStart, &mediaStop);
  sample->SetSyncPoint(frame.syncPoint ? TRUE : FALSE);
  sample->SetDiscontinuity(discontinuity ? TRUE : FALSE);
  sample->SetPreroll(frame.stop <= segment.start ? TRUE : FALSE);
  hr = sample->SetActualDataLength(frame.length);
  if (FAILED(hr)) return hr;
  if (frame.newType != nullptr) {
    hr = sample->SetMediaType(const_cast<AM_MEDIA_TYPE*>(frame.newType));
    if (FAILED(hr)) return hr;
  }
  {
    std::lock_guard position(m_positionLock);
    m_current = frame.start;
  }
  // S_FALSE from downstream (flushing, or it wants no more) ends the stream.
  return Deliver(sample.Get());
}

bool PushSourcePin::StopRequested() {
  std::lock_guard position(m_positionLock);
  return m_stopRequested;
}

PushSourcePin::Segment PushSourcePin::CurrentSegment() {
  std::lock_guard position(m_positionLock);
  return m_segment;
}

REFERENCE_TIME PushSourcePin::Duration() const {
  return m_generator->Duration();
}

REFERENCE_TIME PushSourcePin::End() const {
  const REFERENCE_TIME duration = Duration();
  return duration > 0 ? duration : std::numeric_limits<REFERENCE_TIME>::max();
}

STDMETHODIMP PushSourcePin::GetCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  *capabilities = kSeekingCapabilities;
  return S_OK;
}

STDMETHODIMP PushSourcePin::CheckCapabilities(DWORD* capabilities) {
  if (capabilities == nullptr) return E_POINTER;
  DWORD asked = *capabilities;
  *capabilities &= kSeekingCapabilities;
  if (*capabilities == asked) return S_OK;
  return *capabilities != 0 ? S_FALSE : E_FAIL;
}

STDMETHODIMP PushSourcePin::IsFormatSupported(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP PushSourcePin::QueryPreferredFormat(GUID* format) {
  if (format == nullptr) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

STDMETHODIMP PushSourcePin::GetTimeFormat(GUID* format) {
  return QueryPreferredFormat(format);
}

STDMETHODIMP PushSourcePin::IsUsingTimeFormat(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP PushSourcePin::SetTimeFormat(const GUID* format) {
  if (format == nullptr) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

STDMETHODIMP PushSourcePin::GetDuration(LONGLONG* duration) {
  if (duration == nullptr) return E_POINTER;
  *duration = Duration();
  return S_OK;
}

STDMETHODIMP PushSourcePin::GetStopPosition(LONGLONG* stop) {
  if (stop == nullptr) return E_POINTER;
  *stop = CurrentSegment().stop;
  return S_OK;
}

STDMETHODIMP PushSourcePin::GetCurrentPosition(LONGLONG* current) {
  if (current == nullptr) return E_POINTER;
  std::lock_guard position(m_positionLock);
  *current = m_current;
  return S_OK;
}

STDMETHODIMP PushSourcePin::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                              const GUID* sourceFormat) {
  if (target == nullptr) return E_POINTER;
  if (!IsMediaTime(targetFormat) || !IsMediaTime(sourceFormat)) return E_INVALIDARG;
  *target = source;
  return S_OK;
}

STDMETHODIMP PushSourcePin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                         DWORD stopFlags) {
  const bool movesCurrent = (currentFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning;
  const bool movesStop = (stopFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning;
  if ((movesCurrent && current == nullptr) || (movesStop && stop == nullptr)) return E_POINTER;

  std::lock_guard control(m_controlLock);
  Segment segment = CurrentSegment();
  const bool currentChanged = movesCurrent;
  const REFERENCE_TIME end = End();
  segment.start =
      std::clamp<REFERENCE_TIME>(Reposition(segment.start, segment.start, current, currentFlags), 0, end);
  segment.stop = std::clamp<REFERENCE_TIME>(Reposition(segment.stop, segment.start, stop, stopFlags), 0, end);

  auto apply = [&] {
    std::lock_guard position(m_positionLock);
    m_segment = segment;
    if (currentChanged) m_current = segment.start;
  };
  if (currentChanged && m_streaming) {
    try {
      HRESULT hr = S_OK;
      RestartStreaming(Resume::NewSegment, [&] {
        apply();
        hr = m_generator->Seek(segment.start);
      });
      if (FAILED(hr)) return hr;
    } catch (const std::exception&) {
      return E_OUTOFMEMORY;
    }
  } else {
    // A new stop alone takes effect on the running stream; a new start on the next one.
    apply();
  }
  if (current != nullptr && (currentFlags & AM_SEEKING_ReturnTime)) *current = segment.start;
  if (stop != nullptr && (stopFlags & AM_SEEKING_ReturnTime)) *stop = segment.stop;
  return S_OK;
}

STDMETHODIMP PushSourcePin::GetPositions(LONGLONG* current, LONGLONG* stop) {
  if (current != nullptr) GetCurrentPosition(current);
  if (stop != nullptr) GetStopPosition(stop);
  return S_OK;
}

STDMETHODIMP PushSourcePin::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  if (earliest != nullptr) *earliest = 0;
  if (latest != nullptr) *latest = Duration();
  return S_OK;
}

STDMETHODIMP PushSourcePin::SetRate(double rate) {
  if (rate <= 0.0) return E_INVALIDARG;
  std::lock_guard control(m_controlLock);
  auto apply = [&] {
    std::lock_guard position(m_positionLock);
    m_segment.rate = rate;
  };
  if (!m_streaming) {
    apply();
    return S_OK;
  }
  // A new rate starts a new segment from where the stream is.
  try {
    HRESULT hr = S_OK;
    RestartStreaming(Resume::NewSegment, [&] {
      apply();
      std::lock_guard position(m_positionLock);
      m_segment.start = m_current;
      hr = m_generator->Seek(m_current);
    });
    return hr;
  } catch (const std::exception&) {
    return E_OUTOFMEMORY;
  }
}

STDMETHODIMP PushSourcePin::GetRate(double* rate) {
  if (rate == nullptr) return E_POINTER;
  *rate = CurrentSegment().rate;
  return S_OK;
}

STDMETHODIMP PushSourcePin::GetPreroll(LONGLONG* preroll) {
  if (preroll == nullptr) return E_POINTER;
  *preroll = 0;
  return S_OK;
}

}  // namespace znsshot::graph
