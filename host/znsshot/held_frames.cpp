// held_frames.cpp: the hold inside the source's frames, and the repeats of the held one.
#include "host/znsshot/held_frames.h"

#include <algorithm>

namespace znsshot::host {

bool HeldFrames::RepeatHeldFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  const bool repeat = m_heldFrame.length > 0 && WaitToRepeat();
  if (repeat && capacity < m_heldFrame.length) {
    // A buffer that no longer takes the frame ends the repeats: the stream goes on.
    End(false);
  } else if (repeat) {
    std::copy(m_heldBytes.begin(), m_heldBytes.end(), buffer);
    *frame = m_heldFrame;
    frame->newType = nullptr;  // the type it brought is in place already
    return true;
  }
  std::vector<BYTE>().swap(m_heldBytes);
  m_heldFrame = {};
  return false;
}

HRESULT HeldFrames::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  if (RepeatHeldFrame(buffer, capacity, frame)) {
    Count({frame->start, frame->stop});
    return S_OK;
  }
  const HRESULT hr = m_inner->FillNextFrame(buffer, capacity, frame);
  if (hr != S_OK) {
    End(true);
    return hr;
  }
  Count({frame->start, frame->stop});
  // Kept for the repeats the host may ask for once it lets the frame go.
  if (WaitIfHeld(frame->stop) && frame->length > 0) {
    m_heldBytes.assign(buffer, buffer + frame->length);
    m_heldFrame = *frame;
  }
  return hr;
}

}  // namespace znsshot::host
