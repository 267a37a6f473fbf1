// pin_fixtures.cpp: the source and sink filters of the pin and filter tests.
#include "pin_fixtures.h"

#include <vector>

namespace znsshot::test {

namespace {

// Builds a source filter and a sink filter, each with a single pin, that a test drives by hand.
// Each filter creates its pin in its constructor and passes it its own critical section. The pins
// take their type answers from TypeRules and the rest of their behaviour from public members that
// a test may change. On the sink, streaming calls pass through Record into one list, while kept
// samples wait in a second list until DropHeld releases them; m_recordLock guards both, so a test
// can read them while another thread delivers.
constexpr GUID kSourceClassId = {
    0x5e1a0101, 0x2222, 0x4b4b, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
constexpr GUID kSinkClassId = {0x5e1a0102, 0x2222, 0x4b4b, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};

}  // namespace

CMediaType VideoType(BYTE tag, const GUID& subtype) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_VideoInfo);
  // The header's fields are filler, not real values: with tag 1 each 32-bit field reads
  // 0x01010101.
  std::vector<BYTE> block(sizeof(VIDEOINFOHEADER), tag);
  mt.SetFormat(block.data(), static_cast<ULONG>(block.size()));
  mt.SetSampleSize(64);
  return mt;
}

HRESULT TypeRules::Check(const CMediaType* type) const {
  if (accepted.empty()) return S_OK;
  for (const CMediaType& mt : accepted) {
    if (mt == *type) return S_OK;
  }
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TypeRules::Get(int position, CMediaType* type) const {
  // Checked before the cast, which would turn -1 into a huge index and report the end of the list
  // instead of a bad argument.
  if (position < 0) return E_INVALIDARG;
  // This is a success code, so a caller that walks the list must compare with S_OK. With one
  // offered type, position 0 yields it and position 1 ends the walk.
  if (static_cast<size_t>(position) >= offered.size()) return VFW_S_NO_MORE_ITEMS;
  *type = offered[static_cast<size_t>(position)];
  return S_OK;
}

SourcePin::SourcePin(SourceFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(TEXT("SourcePin"), filter, lock, phr, L"Out") {
  m_types.offered = {VideoType(1)};
  CommitSegment({0, StreamEnd()}, true);
}

STDMETHODIMP SourcePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (m_seekable && IsEqualIID(riid, IID_IMediaSeeking))
    return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT SourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // The request is only recorded for the test to inspect; the sizes asked for come from m_buffers.
  m_requirements = *request;
  ALLOCATOR_PROPERTIES wanted = m_buffers;
  ALLOCATOR_PROPERTIES actual = {};
  return allocator->SetProperties(&wanted, &actual);
}

STDMETHODIMP SourcePin::Notify(IBaseFilter* sender, Quality q) {
  m_quality.push_back(q);
  return S_OK;
}

SourceFilter::SourceFilter() : CBaseFilter(TEXT("SourceFilter"), nullptr, &m_lock, kSourceClassId) {
  HRESULT hr = S_OK;
  m_pin = std::make_unique<SourcePin>(this, &m_lock, &hr);
}

SourceFilter* SourceFilter::Create() {
  auto* filter = new SourceFilter();
  // This is the caller's reference; the matching Release destroys the filter.
  filter->NonDelegatingAddRef();
  return filter;
}

SinkPin::SinkPin(SinkFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(TEXT("SinkPin"), filter, lock, phr, L"In") {}

SinkPin::~SinkPin() {
  DropHeld();
}

HRESULT SinkPin::CompleteConnect(IPin* receivePin) {
  if (FAILED(m_completeResult)) return m_completeResult;
  return CBaseInputPin::CompleteConnect(receivePin);
}

STDMETHODIMP SinkPin::GetAllocator(IMemAllocator** allocator) {
  if (!m_ownAllocator) {
    if (allocator) *allocator = nullptr;
    return VFW_E_NO_ALLOCATOR;
  }
  return CBaseInputPin::GetAllocator(allocator);
}

STDMETHODIMP SinkPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) {
  if (!m_hasRequirements) return CBaseInputPin::GetAllocatorRequirements(props);
  *props = m_requirements;
  return S_OK;
}

STDMETHODIMP SinkPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // S_FALSE also ends here, so a sample the base class did not take is neither recorded nor held.
  if (hr != S_OK) return hr;
  Arrival a{Arrival::Kind::Sample};
  a.timeResult = sample->GetTime(&a.start, &a.stop);
  a.mediaTimeResult = sample->GetMediaTime(&a.mediaStart, &a.mediaStop);
  a.sync = sample->IsSyncPoint() == S_OK;
  a.preroll = sample->IsPreroll() == S_OK;
  a.discontinuity = sample->IsDiscontinuity() == S_OK;
  a.length = sample->GetActualDataLength();
  AM_MEDIA_TYPE* type = nullptr;
  // Only S_OK hands over an allocated type; S_FALSE means the sample carries none. The copy in the
  // record outlives the original freed here.
  if (sample->GetMediaType(&type) == S_OK) {
    a.typed = true;
    a.type = *type;
    DeleteMediaType(type);
  }
  BYTE* data = nullptr;
  if (SUCCEEDED(sample->GetPointer(&data)) && data && a.length > 0) a.firstByte = data[0];
  Record(std::move(a));
  if (m_holdSamples) {
    // DropHeld gives this reference back. Record has already released m_recordLock, which is not
    // recursive and could not be taken twice.
    sample->AddRef();
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_held.push_back(sample);
  }
  return S_OK;
}

STDMETHODIMP SinkPin::EndOfStream() {
  Record(Arrival{Arrival::Kind::EndOfStream});
  return S_OK;
}

STDMETHODIMP SinkPin::BeginFlush() {
  // The base class enters the flushing state first, so no new sample is kept after the held ones
  // are dropped.
  CBaseInputPin::BeginFlush();
  DropHeld();
  Record(Arrival{Arrival::Kind::BeginFlush});
  return S_OK;
}

STDMETHODIMP SinkPin::EndFlush() {
  // Recorded before the base class accepts data again, so this entry precedes the first sample
  // after the flush.
  Record(Arrival{Arrival::Kind::EndFlush});
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP SinkPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBaseInputPin::NewSegment(start, stop, rate);
  Arrival a{Arrival::Kind::NewSegment};
  a.start = start;
  a.stop = stop;
  Record(std::move(a));
  return S_OK;
}

HRESULT SinkPin::Inactive() {
  DropHeld();
  return CBaseInputPin::Inactive();
}

std::vector<Arrival> SinkPin::Arrivals() {
  std::lock_guard<std::mutex> lock(m_recordLock);
  return m_arrivals;
}

size_t SinkPin::HeldCount() {
  std::lock_guard<std::mutex> lock(m_recordLock);
  return m_held.size();
}

void SinkPin::Record(Arrival arrival) {
  std::lock_guard<std::mutex> lock(m_recordLock);
  m_arrivals.push_back(std::move(arrival));
}

void SinkPin::DropHeld() {
  std::vector<IMediaSample*> held;
  {
    std::lock_guard<std::mutex> lock(m_recordLock);
    // The swap empties m_held under the lock, so a second call finds nothing to release twice. The
    // releases run outside it, because returning a sample runs allocator code.
    held.swap(m_held);
  }
  for (IMediaSample* sample : held) sample->Release();
}

SinkFilter::SinkFilter() : CBaseFilter(TEXT("SinkFilter"), nullptr, &m_lock, kSinkClassId) {
  HRESULT hr = S_OK;
  m_pin = std::make_unique<SinkPin>(this, &m_lock, &hr);
}

SinkFilter* SinkFilter::Create() {
  auto* filter = new SinkFilter();
  filter->NonDelegatingAddRef();
  return filter;
}

}  // namespace znsshot::test
