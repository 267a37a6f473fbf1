// frame_gate.h: holds a streaming thread before a numbered frame until the test lets it go on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/win32.h"

namespace znsshot::test {

// The test arms the gate at a frame and waits until the streaming thread stands there; the
// streaming thread calls PassBefore before it makes each frame.
class FrameGate {
 public:
  // The streaming thread stops before frame `frame` until Open().
  void HoldBefore(LONG frame) {
    std::lock_guard lock(m_lock);
    m_holdAt = frame;
    m_held = false;
  }

  bool WaitUntilHeld(DWORD timeoutMs) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_held; });
  }

  void Open() {
    std::lock_guard lock(m_lock);
    m_holdAt = -1;
    m_changed.notify_all();
  }

  void PassBefore(LONG frame) {
    std::unique_lock lock(m_lock);
    if (frame != m_holdAt) return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_holdAt == -1; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  LONG m_holdAt = -1;
  bool m_held = false;
};

}  // namespace znsshot::test
