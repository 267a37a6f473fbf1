// source_frame_generator.cpp: the YUY2 media type of a source and its frames as generated frames.
#include "host/sources/source_frame_generator.h"

#include <cstring>
#include <limits>

namespace znsshot::sources {

// Presents a frame source as a generator with one fixed YUY2 type. The constructor builds the type
// and asks for the duration once, and later queries for either are answered from those members.
// Seek and FillNextFrame go to the source and pass it m_lastError to hold the reason of a failure,
// which LastError returns. The source must not be null, and m_source must stay declared before
// m_type and m_duration, because their initialisers read it.
SourceFrameGenerator::SourceFrameGenerator(std::unique_ptr<FrameSource> source, SeekTarget seekTarget)
    : m_source(std::move(source)),
      m_seekTarget(seekTarget),
      m_type(Yuy2Type(*m_source)),
      m_duration(m_source->Duration()) {}

CMediaType SourceFrameGenerator::Yuy2Type(const FrameSource& source) {
  const DWORD imageSize = static_cast<DWORD>(source.FrameBytes());
  CMediaType type;
  type.SetType(&MEDIATYPE_Video);
  type.SetSubtype(&MEDIASUBTYPE_YUY2);
  type.SetFormatType(&FORMAT_VideoInfo);
  type.SetTemporalCompression(FALSE);
  type.SetSampleSize(imageSize);
  auto* format = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  // If the format block cannot be allocated, the type goes back without one instead of being
  // written through null.
  if (format == nullptr) return type;
  std::memset(format, 0, sizeof(VIDEOINFOHEADER));
  format->AvgTimePerFrame = source.FrameDuration();
  format->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format->bmiHeader.biWidth = source.Width();
  format->bmiHeader.biHeight = source.Height();  // positive: YUY2 rows are top first either way
  format->bmiHeader.biPlanes = 1;
  // Four bytes carry two pixels, so 16 bits each.
  format->bmiHeader.biBitCount = 16;
  format->bmiHeader.biCompression = MEDIASUBTYPE_YUY2.Data1;  // the FourCC
  format->bmiHeader.biSizeImage = imageSize;
  return type;
}

std::string SourceFrameGenerator::LastError() const {
  return m_lastError;
}

HRESULT SourceFrameGenerator::GetMediaType(int position, CMediaType* type) const {
  if (type == nullptr) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  // Position 0 is the single type on offer; anything later ends the enumeration.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  *type = m_type;
  return S_OK;
}

HRESULT SourceFrameGenerator::CheckMediaType(const CMediaType* type) const {
  if (type == nullptr) return E_POINTER;
  return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SourceFrameGenerator::SetMediaType(const CMediaType* type) {
  // There is nothing to store: the one acceptable type is already m_type.
  return CheckMediaType(type);
}

LONG SourceFrameGenerator::FrameBytes() const {
  const size_t bytes = m_source->FrameBytes();
  // A size too large for LONG becomes 0 rather than a wrapped, possibly negative number.
  return bytes > static_cast<size_t>(std::numeric_limits<LONG>::max()) ? 0 : static_cast<LONG>(bytes);
}

REFERENCE_TIME SourceFrameGenerator::Duration() const {
  return m_duration;
}

HRESULT SourceFrameGenerator::Seek(REFERENCE_TIME position) {
  return m_source->Seek(position, m_seekTarget, &m_lastError) ? S_OK : E_INVALIDARG;
}

HRESULT SourceFrameGenerator::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  if (buffer == nullptr || frame == nullptr) return E_POINTER;
  // Must come before the cast below, which would turn a negative capacity into a huge size_t.
  if (capacity < 0) return E_INVALIDARG;
  SourceFrame read;
  switch (m_source->ReadNextFrame(buffer, static_cast<size_t>(capacity), &read, &m_lastError)) {
    case ReadResult::End:
      // S_FALSE is a success code, so a caller has to compare with S_OK to notice the end of the
      // stream.
      return S_FALSE;
    case ReadResult::Failed:
      return E_FAIL;
    case ReadResult::Frame:
      break;
  }
  *frame = graph::GeneratedFrame{};
  frame->start = read.start;
  frame->stop = read.stop;
  // Media times form a half-open range of frame numbers: frame 7 runs from 7 to 8, and frame 8
  // starts where it stops.
  frame->mediaStart = read.index;
  frame->mediaStop = read.index + 1;
  frame->length = FrameBytes();
  frame->syncPoint = read.keyFrame;
  return S_OK;
}

}  // namespace znsshot::sources
