// frame_hold_filter.cpp: the copy of each YUY2 sample, and the hold on the streaming thread.
#include "host/graph/frame_hold_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "baseclasses/create_com_object.h"
#include "baseclasses/video_info.h"

namespace znsshot::graph {
namespace {

// {3B0E7C52-8D14-4A6F-B2E9-71C4D05A9E83}
constexpr CLSID kFrameHoldClassId = {
    0x3b0e7c52, 0x8d14, 0x4a6f, {0xb2, 0xe9, 0x71, 0xc4, 0xd0, 0x5a, 0x9e, 0x83}};

bool IsYuy2Video(const AM_MEDIA_TYPE& type, VIDEOINFOHEADER2* info) {
  return type.majortype == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_YUY2 &&
         ReadVideoInfoBlock(type, info);
}

bool IsYuy2Video(const CMediaType* type) {
  VIDEOINFOHEADER2 info;
  return IsYuy2Video(*type, &info);
}

// The snapshot filter reads its input's block in the first layout whatever the format type: a
// VIDEOINFOHEADER2 goes on to it as the VIDEOINFOHEADER of the same picture, the same bytes.
CMediaType FirstLayoutType(const AM_MEDIA_TYPE& yuy2) {
  CMediaType type(yuy2);
  VIDEOINFOHEADER2 info;
  if (yuy2.formattype == FORMAT_VideoInfo || !ReadVideoInfoBlock(yuy2, &info)) return type;
  const VIDEOINFOHEADER first = FirstVideoInfoLayout(info);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(reinterpret_cast<const BYTE*>(&first), sizeof first);
  return type;
}

// The snapshot filter takes BT.601 limited range: what brings a type tagged otherwise to it.
std::optional<Yuy2ColourChange> ColourChangeOf(const AM_MEDIA_TYPE& yuy2) {
  VIDEOINFOHEADER2 info;
  if (!IsYuy2Video(yuy2, &info)) return std::nullopt;
  const VideoColourTags tags = ReadColourTags(info);
  return ColourChangeToBt601Limited(tags.LumaRed(), tags.LumaBlue(), tags.FullRange());
}

}  // namespace

HRESULT FrameHoldFilter::Create(FrameHoldFilter** filter) {
  return CreateComObject(filter, [](HRESULT*) { return new (std::nothrow) FrameHoldFilter(); });
}

FrameHoldFilter::FrameHoldFilter() : CTransformFilter(TEXT("Frame Hold"), nullptr, kFrameHoldClassId) {}

HRESULT FrameHoldFilter::CheckInputType(const CMediaType* input) {
  return IsYuy2Video(input) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FrameHoldFilter::CheckTransform(const CMediaType* input, const CMediaType* output) {
  return IsYuy2Video(input) && FirstLayoutType(*input) == *output ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT FrameHoldFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  VIDEOINFOHEADER2 format;
  if (!IsYuy2Video(m_pInput->CurrentMediaType(), &format)) return E_UNEXPECTED;
  const LONG frameBytes =
      static_cast<LONG>(format.bmiHeader.biSizeImage != 0 ? format.bmiHeader.biSizeImage
                                                          : DWORD(format.bmiHeader.biWidth) * 2 *
                                                                DWORD(std::abs(format.bmiHeader.biHeight)));
  if (request->cBuffers < 1) request->cBuffers = 1;
  if (request->cbBuffer < frameBytes) request->cbBuffer = frameBytes;
  ALLOCATOR_PROPERTIES actual = {};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer >= frameBytes ? S_OK : E_FAIL;
}

HRESULT FrameHoldFilter::GetMediaType(int position, CMediaType* type) {
  if (!m_pInput->IsConnected()) return E_UNEXPECTED;
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = FirstLayoutType(m_pInput->CurrentMediaType());
  return S_OK;
}

HRESULT FrameHoldFilter::Transform(IMediaSample* input, IMediaSample* output) {
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  HRESULT hr = input->GetPointer(&from);
  if (SUCCEEDED(hr)) hr = output->GetPointer(&to);
  if (FAILED(hr)) return hr;
  AM_MEDIA_TYPE* brought = nullptr;
  if (output->GetMediaType(&brought) == S_OK && brought != nullptr) {
    // A type the sample brings goes on as the connection's does, and its tags count from here.
    CMediaType first = FirstLayoutType(*brought);
    m_colour = ColourChangeOf(*brought);
    DeleteMediaType(brought);
    hr = output->SetMediaType(&first);
    if (FAILED(hr)) return hr;
  }
  const LONG length = std::min(input->GetActualDataLength(), std::min(input->GetSize(), output->GetSize()));
  std::memcpy(to, from, static_cast<size_t>(length));
  if (m_colour) ChangeYuy2Colours(to, static_cast<size_t>(length) / 4, *m_colour);
  return output->SetActualDataLength(length);
}

HRESULT FrameHoldFilter::Receive(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT timed = sample->GetTime(&start, &stop);
  if (timed == VFW_S_NO_STOP_TIME) stop = start + 1;
  // A frame lasts the connection's frame duration, as the snapshot filter times it: the sample's
  // own stop may be cut short at the end of the played stretch.
  if (m_frameDuration > 0) stop = start + m_frameDuration;
  const bool held = SUCCEEDED(timed) && m_hold.WaitIfHeld(stop + m_segmentStart);
  // Counted before the sample goes on: a series' callback asks for the frame while the filter works
  // on it.
  const FrameHold::FrameInterval frame = {start + m_segmentStart, stop + m_segmentStart};
  if (SUCCEEDED(timed)) m_hold.Count(frame);
  HRESULT hr = CTransformFilter::Receive(sample);
  while (held && hr == S_OK && m_hold.WaitToRepeat()) {
    m_hold.Count(frame);
    hr = CTransformFilter::Receive(sample);
  }
  return hr;
}

HRESULT FrameHoldFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* type) {
  VIDEOINFOHEADER2 info;
  if (direction == PINDIR_INPUT && IsYuy2Video(*type, &info)) {
    m_frameDuration = info.AvgTimePerFrame;
    m_colour = ColourChangeOf(*type);
  }
  return S_OK;
}

HRESULT FrameHoldFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  m_segmentStart = start;
  return CTransformFilter::NewSegment(start, stop, rate);
}

HRESULT FrameHoldFilter::EndOfStream() {
  m_hold.End(true);
  return CTransformFilter::EndOfStream();
}

HRESULT FrameHoldFilter::BeginFlush() {
  m_hold.End(false);
  return CTransformFilter::BeginFlush();
}

STDMETHODIMP FrameHoldFilter::Stop() {
  m_hold.End(false);
  return CTransformFilter::Stop();
}

}  // namespace znsshot::graph
