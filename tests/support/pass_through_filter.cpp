// pass_through_filter.cpp: the copying test transform.
#include "support/pass_through_filter.h"

#include <chrono>
#include <cstring>
#include <new>

#include "baseclasses/create_com_object.h"

namespace znsshot::test {
namespace {

// {6C1F5E0A-2B47-4E0B-9D3A-5A1C7E40B1F0}
constexpr CLSID kPassThroughClassId = {
    0x6c1f5e0a, 0x2b47, 0x4e0b, {0x9d, 0x3a, 0x5a, 0x1c, 0x7e, 0x40, 0xb1, 0xf0}};

bool IsYuy2Video(const CMediaType* type) {
  return *type->Type() == MEDIATYPE_Video && *type->Subtype() == MEDIASUBTYPE_YUY2 &&
         *type->FormatType() == FORMAT_VideoInfo && type->FormatLength() >= sizeof(VIDEOINFOHEADER);
}

}  // namespace

HRESULT PassThroughFilter::Create(PassThroughFilter** filter) {
  return CreateComObject(filter, [](HRESULT*) { return new (std::nothrow) PassThroughFilter(); });
}

PassThroughFilter::PassThroughFilter()
    : CTransformFilter(TEXT("PassThroughFilter"), nullptr, kPassThroughClassId) {}

HRESULT PassThroughFilter::CheckInputType(const CMediaType* input) {
  return IsYuy2Video(input) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PassThroughFilter::CheckTransform(const CMediaType* input, const CMediaType* output) {
  return IsYuy2Video(input) && *input == *output ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PassThroughFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  const auto* format = reinterpret_cast<const VIDEOINFOHEADER*>(m_pInput->CurrentMediaType().Format());
  request->cBuffers = request->cBuffers > 0 ? request->cBuffers : 1;
  LONG frameBytes = LONG(format->bmiHeader.biWidth * format->bmiHeader.biHeight * 2);
  if (request->cbBuffer < frameBytes) request->cbBuffer = frameBytes;
  ALLOCATOR_PROPERTIES actual = {};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer >= frameBytes ? S_OK : E_FAIL;
}

HRESULT PassThroughFilter::GetMediaType(int position, CMediaType* type) {
  if (!m_pInput->IsConnected()) return E_UNEXPECTED;
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = m_pInput->CurrentMediaType();
  return S_OK;
}

HRESULT PassThroughFilter::Transform(IMediaSample* input, IMediaSample* output) {
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  HRESULT hr = input->GetPointer(&from);
  if (SUCCEEDED(hr)) hr = output->GetPointer(&to);
  if (FAILED(hr)) return hr;
  LONG length = input->GetActualDataLength();
  if (length > output->GetSize()) return E_FAIL;
  std::memcpy(to, from, size_t(length));
  hr = output->SetActualDataLength(length);
  if (FAILED(hr)) return hr;
  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  if (input->GetMediaTime(&mediaStart, &mediaStop) == S_OK) {
    std::lock_guard lock(m_seenLock);
    m_mediaStarts.push_back(mediaStart);
  }
  return S_OK;
}

HRESULT PassThroughFilter::Receive(IMediaSample* sample) {
  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  if (m_refuseFrom >= 0 && sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK &&
      mediaStart >= m_refuseFrom) {
    return m_refusal;
  }
  return CTransformFilter::Receive(sample);
}

HRESULT PassThroughFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  {
    std::lock_guard lock(m_seenLock);
    m_segments.push_back({start, stop, rate});
  }
  if (m_segmentAnswer != S_OK) return m_segmentAnswer;
  return CTransformFilter::NewSegment(start, stop, rate);
}

HRESULT PassThroughFilter::BeginFlush() {
  {
    std::lock_guard lock(m_seenLock);
    m_flushBegan = true;
    m_flushed.notify_all();
  }
  return CTransformFilter::BeginFlush();
}

bool PassThroughFilter::WaitForFlush(DWORD timeoutMs) {
  std::unique_lock lock(m_seenLock);
  return m_flushed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_flushBegan; });
}

std::vector<LONGLONG> PassThroughFilter::MediaStarts() const {
  std::lock_guard lock(m_seenLock);
  return m_mediaStarts;
}

std::vector<PassThroughFilter::Segment> PassThroughFilter::Segments() const {
  std::lock_guard lock(m_seenLock);
  return m_segments;
}

void PassThroughFilter::ClearSeen() {
  std::lock_guard lock(m_seenLock);
  m_mediaStarts.clear();
  m_segments.clear();
  m_flushBegan = false;
}

}  // namespace znsshot::test
