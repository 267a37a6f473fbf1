// converter_frames.cpp: the source formats' media types and their frames.
#include "converter_frames.h"

#include <cstdlib>
#include <cstring>
#include <random>

namespace znsshot::test {
namespace {

// Supplies a push source with frames whose bytes a test can rebuild for itself. TypeOf turns a
// source format into a media type, with sizes from BytesOf: 12-bit formats take one and a half
// bytes a pixel, while others pad each row to four bytes, so five 24-bit pixels take 16 bytes, not
// 15. The constructor keeps that type as the single one offered and accepted. Frames then come out
// in the order of m_next, which Seek sets and each filled frame advances.
LONG BytesOf(const SourceFormat& format) {
  const LONG height = std::abs(format.height);
  if (format.bitCount == 12) return format.width * height * 3 / 2;
  return (format.width * format.bitCount + 31) / 32 * 4 * height;
}

}  // namespace

ConverterFrames::ConverterFrames(const SourceFormat& format, LONG frames, LONG shortFrame)
    : m_type(TypeOf(format)), m_frames(frames), m_shortFrame(shortFrame), m_frameBytes(BytesOf(format)) {}

CMediaType ConverterFrames::TypeOf(const SourceFormat& format) {
  VIDEOINFOHEADER2 info = {};
  info.AvgTimePerFrame = kFrameDuration;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = format.width;
  info.bmiHeader.biHeight = format.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = format.bitCount;
  // 24-bit and 32-bit RGB carry compression 0 (BI_RGB); the rest use the first field of the
  // subtype GUID, where subtypes built from a FOURCC keep that code.
  info.bmiHeader.biCompression = format.bitCount == 24 || format.bitCount == 32 ? 0 : format.subtype->Data1;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(BytesOf(format));
  CMediaType type;
  type.SetType(&MEDIATYPE_Video);
  type.SetSubtype(format.subtype);
  type.SetSampleSize(static_cast<ULONG>(BytesOf(format)));
  if (format.secondLayout) {
    info.dwInterlaceFlags = AMINTERLACE_IsInterlaced | AMINTERLACE_Field1First;
    info.dwPictAspectRatioX = 16;
    info.dwPictAspectRatioY = 9;
    info.dwControlFlags = AMCONTROL_USED | AMCONTROL_COLORINFO_PRESENT | 2u << 12 | 1u << 15 | 5u << 27;
    type.SetFormatType(&FORMAT_VideoInfo2);
    type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info);
    return type;
  }
  VIDEOINFOHEADER first = {};
  first.AvgTimePerFrame = info.AvgTimePerFrame;
  first.bmiHeader = info.bmiHeader;
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetFormat(reinterpret_cast<const BYTE*>(&first), sizeof first);
  return type;
}

std::vector<BYTE> ConverterFrames::Frame(LONG index) const {
  // The seed depends on the index alone, so frame 1 is seeded with 7920 on each call, whatever was
  // sent before.
  std::mt19937 generator(static_cast<uint32_t>(index) * 7919u + 1u);
  std::vector<BYTE> bytes(static_cast<size_t>(m_frameBytes));
  for (BYTE& b : bytes) b = static_cast<BYTE>(generator());
  return bytes;
}

HRESULT ConverterFrames::GetMediaType(int position, CMediaType* type) const {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = m_type;
  return S_OK;
}

HRESULT ConverterFrames::CheckMediaType(const CMediaType* type) const {
  return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ConverterFrames::SetMediaType(const CMediaType* type) {
  return CheckMediaType(type);
}

HRESULT ConverterFrames::Seek(REFERENCE_TIME position) {
  // Rounds down to the frame that covers the position: 500000 / 333333 gives frame 1.
  m_next = static_cast<LONG>(position / kFrameDuration);
  return S_OK;
}

HRESULT ConverterFrames::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  if (m_next >= m_frames) return S_FALSE;
  // The buffer must hold a full frame even for the short one: all bytes are copied, and only the
  // reported length drops by one.
  if (capacity < m_frameBytes) return E_FAIL;
  const std::vector<BYTE> bytes = Frame(m_next);
  std::memcpy(buffer, bytes.data(), bytes.size());
  *frame = graph::GeneratedFrame{};
  frame->start = m_next * kFrameDuration;
  frame->stop = frame->start + kFrameDuration;
  frame->mediaStart = m_next;
  frame->mediaStop = m_next + 1;
  frame->length = m_next == m_shortFrame ? m_frameBytes - 1 : m_frameBytes;
  ++m_next;
  return S_OK;
}

}  // namespace znsshot::test
