// source_and_sink.cpp: the test source and the test sink.
#include "support/source_and_sink.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace znsshot::test {

namespace {

constexpr GUID kSourceClassId = {
    0x5e1a0101, 0x2222, 0x4b4b, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
constexpr GUID kSinkClassId = {0x5e1a0102, 0x2222, 0x4b4b, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};

}  // namespace

CMediaType VideoType(BYTE tag, const GUID& subtype) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_VideoInfo);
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
  if (position < 0) return E_INVALIDARG;
  if (static_cast<size_t>(position) >= offered.size()) return VFW_S_NO_MORE_ITEMS;
  *type = offered[static_cast<size_t>(position)];
  return S_OK;
}

TestSourcePin::TestSourcePin(TestSource* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(TEXT("test source pin"), filter, lock, phr, L"Out") {
  m_types.offered = {VideoType(1)};
  CommitSegment({0, StreamEnd()}, true);
}

STDMETHODIMP TestSourcePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (m_seekable && IsEqualIID(riid, IID_IMediaSeeking))
    return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TestSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  m_requirements = *request;
  ALLOCATOR_PROPERTIES wanted = m_buffers;
  if (wanted.cbBuffer == 0) wanted.cbBuffer = static_cast<LONG>(m_mt.GetSampleSize());
  ALLOCATOR_PROPERTIES actual = {};
  return allocator->SetProperties(&wanted, &actual);
}

STDMETHODIMP TestSourcePin::Notify(IBaseFilter* sender, Quality q) {
  m_quality.push_back(q);
  return S_OK;
}

TestSource::TestSource() : CBaseFilter(TEXT("test source"), nullptr, &m_lock, kSourceClassId) {
  HRESULT hr = S_OK;
  m_pin = std::make_unique<TestSourcePin>(this, &m_lock, &hr);
}

TestSource* TestSource::Create() {
  auto* filter = new TestSource();
  filter->NonDelegatingAddRef();
  return filter;
}

HRESULT TestSource::Push(const std::vector<BYTE>& bytes, const SampleOptions& options) {
  IMediaSample* sample = nullptr;
  HRESULT hr = m_pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG length = options.length >= 0 ? options.length : static_cast<LONG>(bytes.size());
  if (!bytes.empty())
    std::memcpy(data, bytes.data(), std::min<size_t>(bytes.size(), static_cast<size_t>(sample->GetSize())));
  sample->SetActualDataLength(length);
  REFERENCE_TIME start = options.start;
  REFERENCE_TIME stop = options.stop;
  sample->SetTime(options.timed ? &start : nullptr, options.timed ? &stop : nullptr);
  sample->SetSyncPoint(TRUE);
  if (options.attached) sample->SetMediaType(const_cast<AM_MEDIA_TYPE*>(options.attached));
  hr = m_pin->Deliver(sample);
  sample->Release();
  return hr;
}

TestSinkPin::TestSinkPin(TestSink* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(TEXT("test sink pin"), filter, lock, phr, L"In") {}

TestSinkPin::~TestSinkPin() {
  DropHeld();
}

HRESULT TestSinkPin::CompleteConnect(IPin* receivePin) {
  if (FAILED(m_completeResult)) return m_completeResult;
  return CBaseInputPin::CompleteConnect(receivePin);
}

STDMETHODIMP TestSinkPin::GetAllocator(IMemAllocator** allocator) {
  if (!m_ownAllocator) {
    if (allocator) *allocator = nullptr;
    return VFW_E_NO_ALLOCATOR;
  }
  return CBaseInputPin::GetAllocator(allocator);
}

STDMETHODIMP TestSinkPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) {
  if (!m_hasRequirements) return CBaseInputPin::GetAllocatorRequirements(props);
  *props = m_requirements;
  return S_OK;
}

STDMETHODIMP TestSinkPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  ++m_sampleCount;
  if (m_recordSamples) {
    Arrival a{Arrival::Kind::Sample};
    a.timeResult = sample->GetTime(&a.start, &a.stop);
    a.mediaTimeResult = sample->GetMediaTime(&a.mediaStart, &a.mediaStop);
    a.sync = sample->IsSyncPoint() == S_OK;
    a.preroll = sample->IsPreroll() == S_OK;
    a.discontinuity = sample->IsDiscontinuity() == S_OK;
    a.length = sample->GetActualDataLength();
    AM_MEDIA_TYPE* type = nullptr;
    if (sample->GetMediaType(&type) == S_OK) {
      a.typed = true;
      a.type = *type;
      DeleteMediaType(type);
    }
    BYTE* data = nullptr;
    if (SUCCEEDED(sample->GetPointer(&data)) && data && a.length > 0) a.bytes.assign(data, data + a.length);
    Record(std::move(a));
  }
  if (m_holdSamples) {
    sample->AddRef();
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_held.push_back(sample);
  }
  return S_OK;
}

STDMETHODIMP TestSinkPin::EndOfStream() {
  Record(Arrival{Arrival::Kind::EndOfStream});
  return S_OK;
}

STDMETHODIMP TestSinkPin::BeginFlush() {
  CBaseInputPin::BeginFlush();
  DropHeld();
  Record(Arrival{Arrival::Kind::BeginFlush});
  return S_OK;
}

STDMETHODIMP TestSinkPin::EndFlush() {
  Record(Arrival{Arrival::Kind::EndFlush});
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP TestSinkPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBaseInputPin::NewSegment(start, stop, rate);
  Arrival a{Arrival::Kind::NewSegment};
  a.start = start;
  a.stop = stop;
  Record(std::move(a));
  return S_OK;
}

HRESULT TestSinkPin::Inactive() {
  DropHeld();
  return CBaseInputPin::Inactive();
}

std::vector<Arrival> TestSinkPin::Arrivals() {
  std::lock_guard<std::mutex> lock(m_recordLock);
  return m_arrivals;
}

std::vector<Arrival> TestSinkPin::Samples() {
  std::vector<Arrival> samples;
  for (Arrival& a : Arrivals())
    if (a.kind == Arrival::Kind::Sample) samples.push_back(std::move(a));
  return samples;
}

size_t TestSinkPin::HeldCount() {
  std::lock_guard<std::mutex> lock(m_recordLock);
  return m_held.size();
}

void TestSinkPin::Record(Arrival arrival) {
  std::lock_guard<std::mutex> lock(m_recordLock);
  m_arrivals.push_back(std::move(arrival));
}

void TestSinkPin::DropHeld() {
  std::vector<IMediaSample*> held;
  {
    std::lock_guard<std::mutex> lock(m_recordLock);
    held.swap(m_held);
  }
  for (IMediaSample* sample : held) sample->Release();
}

TestSink::TestSink() : CBaseFilter(TEXT("test sink"), nullptr, &m_lock, kSinkClassId) {
  HRESULT hr = S_OK;
  m_pin = std::make_unique<TestSinkPin>(this, &m_lock, &hr);
}

TestSink* TestSink::Create() {
  auto* filter = new TestSink();
  filter->NonDelegatingAddRef();
  return filter;
}

}  // namespace znsshot::test
