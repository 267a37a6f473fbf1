// frame_hold_state.cpp: the hold's waits on both sides, and the frames it notes.
#include "host/graph/frame_hold_state.h"

namespace znsshot::graph {

// Stops a streaming thread at a chosen time until the host lets it go, through flags that share
// one lock and one condition variable. The host arms the hold with HoldFrom and waits in
// WaitUntilHeld; the stream's WaitIfHeld wakes it and blocks until a release, and WaitToRepeat
// then paces the resends. A released hold stays spent until the next HoldFrom.
void FrameHoldState::HoldFrom(REFERENCE_TIME time) {
  std::lock_guard lock(m_lock);
  m_holdFrom = time;
  m_held = m_ended = m_released = m_repeating = false;
}

void FrameHoldState::Release() {
  std::lock_guard lock(m_lock);
  m_released = true;
  m_repeating = false;
  m_changed.notify_all();
}

void FrameHoldState::ReleaseRepeating(std::chrono::milliseconds interval) {
  std::lock_guard lock(m_lock);
  // After a release or an End, repeating must not begin, or the stream would go on resending
  // through a stop.
  if (m_released) return;
  m_repeatInterval = interval;
  m_repeating = true;
  m_changed.notify_all();
}

FrameHoldState::Reached FrameHoldState::WaitUntilHeld(DWORD timeoutMs) {
  std::unique_lock lock(m_lock);
  if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_held || m_ended; })) {
    return Reached::TimedOut;
  }
  return m_held ? Reached::Held : Reached::Ended;
}

bool FrameHoldState::WaitIfHeld(REFERENCE_TIME stop) {
  std::unique_lock lock(m_lock);
  // A frame that ends exactly at the hold's time passes: with a hold at 400000, a stop of 400000
  // goes by and one of 800000 is held. Once m_held is set, no second frame is caught.
  if (!m_holdFrom || m_held || m_released || stop <= *m_holdFrom) return false;
  m_held = true;
  m_changed.notify_all();
  m_changed.wait(lock, [this] { return m_released || m_repeating; });
  return true;
}

bool FrameHoldState::WaitToRepeat() {
  std::unique_lock lock(m_lock);
  if (!m_repeating) return false;
  // Running out the interval with m_repeating still set means one more send; a release wakes the
  // wait early and gives false.
  return !m_changed.wait_for(lock, m_repeatInterval, [this] { return !m_repeating; });
}

void FrameHoldState::End(bool ended) {
  std::lock_guard lock(m_lock);
  m_ended = m_ended || (ended && !m_held);
  m_released = true;
  m_repeating = false;
  m_changed.notify_all();
}

void FrameHoldState::NoteFrameAt(REFERENCE_TIME time) {
  std::lock_guard lock(m_lock);
  m_noteFrom = time;
  m_noted.reset();
}

std::optional<FrameHoldState::FrameInterval> FrameHoldState::NotedFrame() {
  std::lock_guard lock(m_lock);
  return m_noted;
}

std::optional<FrameHoldState::FrameInterval> FrameHoldState::LastFrame() {
  std::lock_guard lock(m_lock);
  return m_last;
}

void FrameHoldState::Count(FrameInterval frame) {
  std::lock_guard lock(m_lock);
  m_lastFrameStart.store(frame.start);
  ++m_framesMade;
  m_last = frame;
  if (m_noteFrom && !m_noted && frame.stop > *m_noteFrom) m_noted = frame;
}

std::optional<REFERENCE_TIME> FrameHoldState::LastFrameStart() const {
  const REFERENCE_TIME start = m_lastFrameStart.load();
  return start == kNoFrame ? std::nullopt : std::optional<REFERENCE_TIME>(start);
}

}  // namespace znsshot::graph
