// steady_frame_generator.cpp: YUY2 frames of one size at 30 frames per second.
#include "steady_frame_generator.h"

namespace znsshot::test {

// Describes and produces a fixed number of synthetic YUY2 frames whose bytes can be predicted. The
// constructor builds the one media type that GetMediaType offers and CheckMediaType accepts. Seek
// and FillNextFrame share m_next, the index of the next frame, from which both the timestamps and
// the byte pattern are derived.
SteadyFrameGenerator::SteadyFrameGenerator(LONG width, LONG height, LONG frameCount)
    : m_width(width), m_height(height), m_frameCount(frameCount), m_type(&MEDIATYPE_Video) {
  m_type.SetSubtype(&MEDIASUBTYPE_YUY2);
  m_type.SetFormatType(&FORMAT_VideoInfo);
  m_type.SetTemporalCompression(FALSE);
  VIDEOINFOHEADER vih = {};
  vih.AvgTimePerFrame = kFrameDuration;
  vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biBitCount = 16;
  vih.bmiHeader.biCompression = MAKEFOURCC('Y', 'U', 'Y', '2');
  // Two bytes per pixel, so 64 x 32 gives 4096; the sample size below takes the same value.
  vih.bmiHeader.biSizeImage = static_cast<DWORD>(FrameBytes());
  m_type.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
  m_type.SetSampleSize(vih.bmiHeader.biSizeImage);
}

HRESULT SteadyFrameGenerator::GetMediaType(int position, CMediaType* type) const {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = m_type;
  return S_OK;
}

HRESULT SteadyFrameGenerator::CheckMediaType(const CMediaType* type) const {
  return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SteadyFrameGenerator::Seek(REFERENCE_TIME position) {
  // Division rounds down to the frame containing the position: 500000 gives frame 1, which starts
  // at 333333.
  m_next = static_cast<LONG>(position / kFrameDuration);
  return S_OK;
}

HRESULT SteadyFrameGenerator::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  // Past the last frame nothing is written and m_next stays put, so a later Seek can resume.
  if (m_next >= m_frameCount) return S_FALSE;
  if (capacity < FrameBytes()) return E_INVALIDARG;
  // The cast keeps the low byte: frame 0 begins 0, 7, 14 and frame 1 begins 31, 38, 45.
  for (LONG i = 0; i < FrameBytes(); ++i) buffer[i] = static_cast<BYTE>(i * 7 + m_next * 31);
  frame->start = m_next * kFrameDuration;
  frame->stop = frame->start + kFrameDuration;
  frame->mediaStart = m_next;
  frame->mediaStop = m_next + 1;
  frame->length = FrameBytes();
  frame->syncPoint = true;
  ++m_next;
  return S_OK;
}

}  // namespace znsshot::test
