// held_frames.cpp: the hold on the streaming thread and the host's wait for it.
#include "host/znsshot/held_frames.h"

#include <chrono>

namespace znsshot::host {

void HeldFrames::HoldFrom(REFERENCE_TIME time) {
  std::lock_guard lock(m_lock);
  m_holdFrom = time;
}

void HeldFrames::Release() {
  std::lock_guard lock(m_lock);
  m_released = true;
  m_changed.notify_all();
}

HeldFrames::Reached HeldFrames::WaitUntilHeld(DWORD timeoutMs) {
  std::unique_lock lock(m_lock);
  if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_held || m_ended; })) {
    return Reached::TimedOut;
  }
  return m_held ? Reached::Held : Reached::Ended;
}

HRESULT HeldFrames::FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) {
  const HRESULT hr = m_inner->FillNextFrame(buffer, capacity, frame);
  std::unique_lock lock(m_lock);
  if (hr != S_OK) {
    m_ended = true;
    m_changed.notify_all();
    return hr;
  }
  if (m_holdFrom && !m_released && frame->stop > *m_holdFrom) {
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
  }
  return hr;
}

}  // namespace znsshot::host
