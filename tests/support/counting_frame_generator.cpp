// counting_frame_generator.cpp: the numbered YUY2 frames and the gate of the test source.
#include "support/counting_frame_generator.h"

#include <cstring>

namespace znsshot::test {

CountingFrameGenerator::CountingFrameGenerator(std::vector<Size> sizes, LONG frameCount)
    : m_sizes(std::move(sizes)),
      m_frameCount(frameCount),
      m_size(m_sizes.front()),
      m_type(Yuy2Type(m_size)) {}

CMediaType CountingFrameGenerator::Yuy2Type(Size size) {
  CMediaType type;
  type.SetType(&MEDIATYPE_Video);
  type.SetSubtype(&MEDIASUBTYPE_YUY2);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetTemporalCompression(FALSE);
  type.SetSampleSize(ULONG(size.width * size.height * 2));
  auto* format = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  std::memset(format, 0, sizeof(VIDEOINFOHEADER));
  format->AvgTimePerFrame = kFrameDuration;
  format->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format->bmiHeader.biWidth = size.width;
  format->bmiHeader.biHeight = size.height;
  format->bmiHeader.biPlanes = 1;
  format->bmiHeader.biBitCount = 16;
  format->bmiHeader.biCompression = MEDIASUBTYPE_YUY2.Data1;  // the subtype's first field is its FourCC
  format->bmiHeader.biSizeImage = DWORD(size.width * size.height * 2);
  return type;
}

LONG CountingFrameGenerator::FrameNumberOf(const std::vector<BYTE>& firstBytes) {
  if (firstBytes.size() < 4) return -1;
  return LONG(DWORD(firstBytes[0]) | DWORD(firstBytes[1]) << 8 | DWORD(firstBytes[2]) << 16 |
              DWORD(firstBytes[3]) << 24);
}

std::vector<BYTE> CountingFrameGenerator::FrameContent(LONG number, Size size) {
  std::vector<BYTE> bytes(size_t(size.width * size.height * 2));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = BYTE(number + i * 7);
  for (int i = 0; i < 4; ++i) bytes[i] = BYTE(DWORD(number) >> (8 * i));
  return bytes;
}

HRESULT CountingFrameGenerator::GetMediaType(int position, CMediaType* type) const {
  if (position < 0 || size_t(position) >= m_sizes.size()) return VFW_S_NO_MORE_ITEMS;
  *type = Yuy2Type(m_sizes[size_t(position)]);
  return S_OK;
}

HRESULT CountingFrameGenerator::CheckMediaType(const CMediaType* type) const {
  for (const Size& size : m_sizes) {
    if (*type == Yuy2Type(size)) return S_OK;
  }
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CountingFrameGenerator::SetMediaType(const CMediaType* type) {
  for (const Size& size : m_sizes) {
    if (*type == Yuy2Type(size)) {
      m_size = size;
      m_type = *type;
      return S_OK;
    }
  }
  return VFW_E_TYPE_NOT_ACCEPTED;
}

LONG CountingFrameGenerator::FrameBytes() const {
  return m_size.width * m_size.height * 2;
}

REFERENCE_TIME CountingFrameGenerator::Duration() const {
  return m_frameCount * kFrameDuration;
}

HRESULT CountingFrameGenerator::Seek(REFERENCE_TIME position) {
  if (position < 0) return E_INVALIDARG;
  if (FAILED(m_seekFailure)) return m_seekFailure;
  m_next = LONG(position / kFrameDuration);
  if (m_seekToSyncPoints) m_next -= m_next % kSyncEvery;
  return S_OK;
}

HRESULT CountingFrameGenerator::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  m_gate.PassBefore(m_next);
  if (m_next >= m_frameCount) return S_FALSE;
  if (m_next == m_failAt) return m_failure;
  if (capacity < FrameBytes()) return E_INVALIDARG;
  std::vector<BYTE> bytes = FrameContent(m_next, m_size);
  std::memcpy(buffer, bytes.data(), bytes.size());
  frame->start = m_next * kFrameDuration;
  frame->stop = frame->start + kFrameDuration;
  frame->mediaStart = m_next;
  frame->mediaStop = m_next + 1;
  frame->length = LONG(bytes.size());
  frame->syncPoint = m_next % kSyncEvery == 0;
  frame->newType = m_next == m_attachAt ? &m_type : nullptr;
  ++m_next;
  return S_OK;
}

}  // namespace znsshot::test
