// push_source_pin.cpp: the push source's filling and delivering threads, and how seeks and rates restart
// them.
#include "host/graph/push_source_pin.h"

#include <algorithm>
#include <new>

namespace znsshot::graph {

PushSourcePin::PushSourcePin(CBaseFilter* filter, CCritSec* filterLock, FrameGenerator* generator,
                             HRESULT* result)
    : CBaseOutputPin(TEXT("PushSourcePin"), filter, filterLock, result, L"Output"), m_generator(generator) {
  CommitSegment({0, StreamEnd(), 1.0}, true);
}

// Joins the thread, since destroying a joinable std::thread terminates the process.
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
  // The frames waiting to be delivered, the one being made and the one downstream has.
  request->cBuffers = std::max<LONG>(request->cBuffers, LONG(m_filled.Capacity() + 2));
  request->cbBuffer = std::max<LONG>(request->cbBuffer, m_generator->FrameBytes());
  request->cbAlign = std::max<LONG>(request->cbAlign, 1);
  ALLOCATOR_PROPERTIES actual = {};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cbBuffer < m_generator->FrameBytes() || actual.cBuffers < 1) return E_FAIL;
  return S_OK;
}

HRESULT PushSourcePin::Active() {
  std::lock_guard control(ChangeLock());
  HRESULT hr = CBaseOutputPin::Active();  // commits the allocator
  if (FAILED(hr) || !IsConnected()) return hr;
  // Every start from stopped replays from the last position set by a seek.
  const REFERENCE_TIME start = CurrentSegment().start;
  hr = m_generator->Seek(start);
  if (FAILED(hr)) return hr;
  SetCurrentPosition(start);
  try {
    StartStreaming(Resume::NewSegment);
  } catch (const std::exception&) {
    CBaseOutputPin::Inactive();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT PushSourcePin::Inactive() {
  std::lock_guard control(ChangeLock());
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
  std::lock_guard control(ChangeLock());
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
  m_stopRequested = false;
  const Segment segment = CurrentSegment();
  m_filling = std::thread(&PushSourcePin::Fill, this, segment);
  try {
    m_delivering = std::thread(&PushSourcePin::Stream, this, segment, resume);
  } catch (...) {
    StopStreaming();
    throw;
  }
  m_streaming = true;
}

void PushSourcePin::RequestStop() {
  m_stopRequested = true;
}

void PushSourcePin::StopStreaming() {
  RequestStop();
  // Closing drops the filled samples, so a filling thread waiting for a buffer gets one and sees
  // the stop.
  m_filled.Close();
  if (m_delivering.joinable()) m_delivering.join();
  if (m_filling.joinable()) m_filling.join();
  m_filled.Reopen();
  m_streaming = false;
}

template <typename Change>
void PushSourcePin::RestartStreaming(Resume resume, Change change) {
  // The stop is asked for first, so that the delivering thread takes the refusals of the flush for
  // it rather than for the end of the stream. Downstream refuses samples and releases what it holds
  // while flushing, so the thread runs out of any delivery and sees the request.
  RequestStop();
  DeliverBeginFlush();
  StopStreaming();
  change();
  DeliverEndFlush();
  StartStreaming(resume);
}

void PushSourcePin::Fill(Segment segment) {
  for (bool discontinuity = true;; discontinuity = false) {
    Filled filled = FillNextSample(segment, discontinuity);
    const bool last = filled.sample.Get() == nullptr;
    if (!m_filled.Push(std::move(filled)) || last) return;
  }
}

PushSourcePin::Filled PushSourcePin::FillNextSample(const Segment& segment, bool discontinuity) {
  Filled filled;
  ComPtr<IMediaSample> sample;
  HRESULT hr = GetDeliveryBuffer(sample.Out(), nullptr, nullptr, 0);
  if (FAILED(hr)) {
    filled.result = hr;  // VFW_E_NOT_COMMITTED while the graph stops
    return filled;
  }
  if (StopRequested()) {
    filled.result = kStreamEnded;
    return filled;
  }

  BYTE* buffer = nullptr;
  hr = sample->GetPointer(&buffer);
  GeneratedFrame& frame = filled.frame;
  if (SUCCEEDED(hr)) hr = m_generator->FillNextFrame(buffer, sample->GetSize(), &frame);
  if (hr != S_OK || frame.start >= CurrentSegment().stop) {
    filled.result = FAILED(hr) ? hr : S_FALSE;
    return filled;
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
  // The type is the generator's only until its next frame, which comes before this one goes.
  if (SUCCEEDED(hr) && frame.newType != nullptr) {
    hr = sample->SetMediaType(const_cast<AM_MEDIA_TYPE*>(frame.newType));
  }
  frame.newType = nullptr;
  if (FAILED(hr)) {
    filled.result = hr;
    return filled;
  }
  filled.sample = std::move(sample);
  return filled;
}

void PushSourcePin::Stream(Segment segment, Resume resume) {
  HRESULT hr = S_OK;
  if (resume == Resume::NewSegment) hr = DeliverNewSegment(segment.start, segment.stop, segment.rate);
  while (hr == S_OK && !StopRequested()) {
    std::optional<Filled> next = m_filled.Pop();
    if (!next) break;  // closed by a stop
    hr = DeliverFilled(*next);
  }
  // The filling thread stops making what nobody will deliver.
  m_filled.Close();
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

HRESULT PushSourcePin::DeliverFilled(Filled& filled) {
  // No buffer: the pin is stopping, which is no end of the generator's stream.
  if (filled.result == kStreamEnded || filled.result == VFW_E_NOT_COMMITTED) return filled.result;
  // A new stop may have come since the frame was made.
  if (filled.sample.Get() == nullptr || filled.frame.start >= CurrentSegment().stop) {
    m_generator->StreamEnded();
    if (FAILED(filled.result)) return filled.result;
    DeliverEndOfStream();
    return kStreamEnded;
  }
  HRESULT hr = S_OK;
  for (int times = 0; hr == S_OK && !StopRequested() && m_generator->FrameGoing(filled.frame, times);
       ++times) {
    if (times == 1) {
      // Again, as a frame that follows itself.
      filled.sample->SetDiscontinuity(FALSE);
      filled.sample->SetMediaType(nullptr);
    }
    SetCurrentPosition(filled.frame.start);
    // S_FALSE from downstream (flushing, or it wants no more) ends the stream.
    hr = Deliver(filled.sample.Get());
  }
  return hr;
}

bool PushSourcePin::StopRequested() const {
  return m_stopRequested;
}

REFERENCE_TIME PushSourcePin::StreamDuration() const {
  return m_generator->Duration();
}

HRESULT PushSourcePin::ChangeStart(const Segment& next) {
  // Stopped, the next start plays from there.
  if (!m_streaming) return CSourceSeeking::ChangeStart(next);
  return RestartSegment([&] {
    CommitSegment(next, true);
    return m_generator->Seek(next.start);
  });
}

HRESULT PushSourcePin::ChangeRate(const Segment& next) {
  if (!m_streaming) return CSourceSeeking::ChangeRate(next);
  return RestartSegment([&] {
    Segment fromHere = next;
    fromHere.start = CurrentPosition();  // read with the stream stopped: the last frame it delivered
    CommitSegment(fromHere, false);
    return m_generator->Seek(fromHere.start);
  });
}

template <typename Change>
HRESULT PushSourcePin::RestartSegment(Change change) {
  HRESULT hr = S_OK;
  try {
    RestartStreaming(Resume::NewSegment, [&] { hr = change(); });
  } catch (const std::exception&) {
    return E_OUTOFMEMORY;
  }
  return hr;
}

}  // namespace znsshot::graph
