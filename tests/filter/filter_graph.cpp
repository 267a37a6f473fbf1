// filter_graph.cpp: the test source, the recording sink and the graph around ZNSShot.
#include "filter_graph.h"

#include <algorithm>
#include <cstring>

#include "filter/copy_rows.h"
#include "log/dump_message_switch.h"

namespace znsshot::test {
namespace {

// The process reads its log switch before any test turns the log on. Left to the first filter, the
// read would come after a test's setting and overwrite it with whatever the registry holds then, and
// under Wine the registry is the prefix's one, which the switch's own tests rewrite beside these.
[[maybe_unused]] const bool kLogSwitchRead = (ReadDumpMessageSwitchOnce(), true);

}  // namespace

CMediaType Yuy2Type(LONG width, LONG height, REFERENCE_TIME avgTimePerFrame) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&MEDIASUBTYPE_YUY2);
  type.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER vih = {};
  vih.AvgTimePerFrame = avgTimePerFrame;
  vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biBitCount = 16;
  vih.bmiHeader.biCompression = kFourccYUY2;
  vih.bmiHeader.biSizeImage = static_cast<DWORD>(width * 2 * std::abs(height));
  type.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
  type.SetSampleSize(vih.bmiHeader.biSizeImage);
  return type;
}

std::vector<BYTE> Yuy2Frame(LONG width, LONG height, int seed) {
  std::vector<BYTE> frame(static_cast<size_t>(width) * 2 * height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<BYTE>((i * 7 + seed * 31 + i / 97) & 0xFF);
  return frame;
}

TestSourcePin::TestSourcePin(TestSource* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(TEXT("test source pin"), filter, lock, phr, L"Out") {}

HRESULT TestSourcePin::CheckMediaType(const CMediaType* type) {
  return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestSourcePin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = m_type;
  return S_OK;
}

HRESULT TestSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES wanted = m_buffers;
  if (wanted.cbBuffer == 0) wanted.cbBuffer = static_cast<LONG>(m_type.GetSampleSize());
  ALLOCATOR_PROPERTIES actual = {};
  return allocator->SetProperties(&wanted, &actual);
}

TestSource::TestSource() : CBaseFilter(TEXT("test source"), nullptr, &m_lock, GUID_NULL) {
  HRESULT hr = S_OK;
  m_pin = std::make_unique<TestSourcePin>(this, &m_lock, &hr);
}

TestSource* TestSource::Create() {
  auto* source = new TestSource();
  source->NonDelegatingAddRef();
  return source;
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

STDMETHODIMP TestSinkPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  ++m_count;
  if (!m_record) return S_OK;
  ReceivedSample record;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  record.bytes.assign(data, data + sample->GetActualDataLength());
  record.timeResult = sample->GetTime(&record.start, &record.stop);
  record.sync = sample->IsSyncPoint() == S_OK;
  record.discontinuity = sample->IsDiscontinuity() == S_OK;
  std::lock_guard<std::mutex> lock(m_recordLock);
  m_received.push_back(std::move(record));
  return S_OK;
}

LONG TestSinkPin::Count() {
  return m_count;
}

std::vector<ReceivedSample> TestSinkPin::Received() {
  std::lock_guard<std::mutex> lock(m_recordLock);
  return m_received;
}

TestSink::TestSink() : CBaseFilter(TEXT("test sink"), nullptr, &m_lock, GUID_NULL) {
  HRESULT hr = S_OK;
  m_pin = std::make_unique<TestSinkPin>(this, &m_lock, &hr);
}

TestSink* TestSink::Create() {
  auto* sink = new TestSink();
  sink->NonDelegatingAddRef();
  return sink;
}

FilterGraph::FilterGraph() {
  InitCopyRoutines(TRUE, &CLSID_ZNSShot);
  m_source = TestSource::Create();
  HRESULT hr = S_OK;
  m_filter = static_cast<ZNSShot*>(ZNSShot::CreateInstance(nullptr, &hr));
  m_filter->NonDelegatingAddRef();
  m_sink = TestSink::Create();
}

FilterGraph::~FilterGraph() {
  Stop();
  for (IUnknown* held : m_held) held->Release();
  m_source->Pin()->Disconnect();
  FilterInput()->Disconnect();
  FilterOutput()->Disconnect();
  m_sink->Pin()->Disconnect();
  m_sink->NonDelegatingRelease();
  m_filter->NonDelegatingRelease();
  m_source->NonDelegatingRelease();
}

IPin* FilterGraph::FilterInput() {
  return m_filter->GetPin(0);
}

IPin* FilterGraph::FilterOutput() {
  return m_filter->GetPin(1);
}

HRESULT FilterGraph::Connect(const CMediaType& type) {
  m_source->Pin()->m_type = type;
  HRESULT hr = m_source->Pin()->Connect(FilterInput(), &type);
  if (FAILED(hr)) return hr;
  return FilterOutput()->Connect(m_sink->Pin(), nullptr);
}

HRESULT FilterGraph::Pause() {
  HRESULT hr = m_sink->Pause();
  if (SUCCEEDED(hr)) hr = m_filter->Pause();
  if (SUCCEEDED(hr)) hr = m_source->Pause();
  return hr;
}

HRESULT FilterGraph::Stop() {
  m_source->Stop();
  m_filter->Stop();
  return m_sink->Stop();
}

}  // namespace znsshot::test
