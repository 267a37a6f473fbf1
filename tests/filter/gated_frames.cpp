// gated_frames.cpp: the test frames of the end-to-end graphs and their gate.
#include "gated_frames.h"

#include <cstring>

#include "filter_graph.h"

namespace znsshot::test {

// Generates numbered YUY2 frames for a push source and can hold the stream before a chosen one. A
// single fixed media type is offered and accepted. FillNextFrame writes frame m_next and steps on,
// Seek moves m_next, and FrameGoing takes the frame's number from mediaStart to wait at the gate.
GatedFrames::GatedFrames(LONG width, LONG height, LONG count)
    : m_width(width), m_height(height), m_count(count), m_type(Yuy2Type(width, height, kFrameDuration)) {}

HRESULT GatedFrames::GetMediaType(int position, CMediaType* type) const {
  if (position != 0) return VFW_S_NO_MORE_ITEMS;
  *type = m_type;
  return S_OK;
}

HRESULT GatedFrames::CheckMediaType(const CMediaType* type) const {
  return *type == m_type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT GatedFrames::SetMediaType(const CMediaType* type) {
  return CheckMediaType(type);
}

LONG GatedFrames::FrameBytes() const {
  return m_width * m_height * 2;
}

REFERENCE_TIME GatedFrames::Duration() const {
  return m_count * kFrameDuration;
}

HRESULT GatedFrames::Seek(REFERENCE_TIME position) {
  if (position < 0) return E_INVALIDARG;
  // Rounds down to the frame covering the position: 1000000 / 400000 gives frame 2. Past the last
  // frame, the next fill returns S_FALSE.
  m_next = static_cast<LONG>(position / kFrameDuration);
  return S_OK;
}

HRESULT GatedFrames::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  if (m_next >= m_count) return S_FALSE;
  if (capacity < FrameBytes()) return E_INVALIDARG;
  const std::vector<BYTE> bytes = Yuy2Frame(m_width, m_height, m_next);
  std::memcpy(buffer, bytes.data(), bytes.size());
  frame->start = m_next * kFrameDuration;
  frame->stop = frame->start + kFrameDuration;
  frame->mediaStart = m_next;
  frame->mediaStop = m_next + 1;
  frame->length = static_cast<LONG>(bytes.size());
  frame->syncPoint = true;
  ++m_next;
  return S_OK;
}

bool GatedFrames::FrameGoing(const graph::GeneratedFrame& frame, int times) {
  // Only the call with times 0 waits at the gate and returns true.
  if (times == 0) m_gate.PassBefore(static_cast<LONG>(frame.mediaStart));
  return times == 0;
}

}  // namespace znsshot::test
