// held_frames.cpp: the hold on the streaming thread and the host's wait for it.
#include "host/znsshot/held_frames.h"

#include <algorithm>
#include <chrono>

namespace znsshot::host {

void HeldFrames::HoldFrom(REFERENCE_TIME time) {
  std::lock_guard lock(m_lock);
  m_holdFrom = time;
}

void HeldFrames::Release() {
  std::lock_guard lock(m_lock);
  m_released = true;
  m_repeating = false;
  std::vector<BYTE>().swap(m_heldBytes);
  m_heldFrame = {};
  m_changed.notify_all();
}

void HeldFrames::ReleaseRepeating(std::chrono::milliseconds interval) {
  std::lock_guard lock(m_lock);
  if (m_released) return;
  m_repeatInterval = interval;
  m_repeating = true;
  m_changed.notify_all();
}

bool HeldFrames::RepeatHeldFrame(std::unique_lock<std::mutex>& lock, BYTE* buffer, LONG capacity,
                                 graph::GeneratedFrame* frame) {
  if (!m_repeating || m_heldFrame.length == 0) return false;
  if (m_changed.wait_for(lock, m_repeatInterval, [this] { return !m_repeating; })) return false;
  if (capacity < m_heldFrame.length) {
    // A buffer that no longer takes the frame ends the repeats: the stream goes on.
    m_repeating = false;
    m_released = true;
    return false;
  }
  std::copy(m_heldBytes.begin(), m_heldBytes.end(), buffer);
  *frame = m_heldFrame;
  frame->newType = nullptr;  // the type it brought is in place already
  return true;
}

HeldFrames::Reached HeldFrames::WaitUntilHeld(DWORD timeoutMs) {
  std::unique_lock lock(m_lock);
  if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_held || m_ended; })) {
    return Reached::TimedOut;
  }
  return m_held ? Reached::Held : Reached::Ended;
}

void HeldFrames::NoteFrameAt(REFERENCE_TIME time) {
  std::lock_guard lock(m_lock);
  m_noteFrom = time;
  m_noted.reset();
}

std::optional<HeldFrames::FrameInterval> HeldFrames::NotedFrame() {
  std::lock_guard lock(m_lock);
  return m_noted;
}

std::optional<HeldFrames::FrameInterval> HeldFrames::LastFrame() {
  std::lock_guard lock(m_lock);
  return m_last;
}

void HeldFrames::Count(const graph::GeneratedFrame& frame) {
  m_lastFrameStart.store(frame.start);
  ++m_framesMade;
  m_last = FrameInterval{frame.start, frame.stop};
  if (m_noteFrom && !m_noted && frame.stop > *m_noteFrom) m_noted = m_last;
}

HRESULT HeldFrames::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  {
    std::unique_lock lock(m_lock);
    if (RepeatHeldFrame(lock, buffer, capacity, frame)) {
      Count(*frame);
      return S_OK;
    }
  }
  const HRESULT hr = m_inner->FillNextFrame(buffer, capacity, frame);
  std::unique_lock lock(m_lock);
  if (hr != S_OK) {
    m_ended = true;
    m_changed.notify_all();
    return hr;
  }
  Count(*frame);
  if (m_holdFrom && !m_released && frame->stop > *m_holdFrom) {
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released || m_repeating; });
    if (m_repeating && frame->length > 0) {
      m_heldBytes.assign(buffer, buffer + frame->length);
      m_heldFrame = *frame;
    }
  }
  return hr;
}

}  // namespace znsshot::host
