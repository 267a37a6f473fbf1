// frame_hold_state.h: the hold itself, the host's side and the streaming thread's, for each stream
// that holds at a time (the host's push source and the frame hold filter of a file graph).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "host/graph/frame_hold.h"

namespace znsshot::graph {

// The streaming side reports each frame (Count), waits at the frame the hold stops at (WaitIfHeld)
// and, while the host repeats it, after each repeat (WaitToRepeat); a stop, a flush or the end of the
// stream ends any hold for good (End), so that no state change waits on the host.
class FrameHoldState : public FrameHold {
 public:
  // A new hold: whatever a stop or flush before it ended does not end this one.
  void HoldFrom(REFERENCE_TIME time) override;
  void Release() override;
  void ReleaseRepeating(std::chrono::milliseconds interval) override;
  Reached WaitUntilHeld(DWORD timeoutMs) override;
  std::string LastError() const override { return {}; }
  void NoteFrameAt(REFERENCE_TIME time) override;
  std::optional<FrameInterval> NotedFrame() override;
  std::optional<FrameInterval> LastFrame() override;
  uint64_t FramesMade() const override { return m_framesMade.load(); }
  std::optional<REFERENCE_TIME> LastFrameStart() const override;

  // Streaming side: a frame of this interval went by.
  void Count(FrameInterval frame);
  // Streaming side: true when the frame ending at `stop` is held, once the host lets it go.
  bool WaitIfHeld(REFERENCE_TIME stop);
  // After the held frame went: true when it is to go once more, after the interval.
  bool WaitToRepeat();
  // No hold from here on; `ended` says the stream ended before reaching one.
  void End(bool ended);

 private:
  static constexpr REFERENCE_TIME kNoFrame = INT64_MIN;
  std::atomic<uint64_t> m_framesMade{0};
  std::atomic<REFERENCE_TIME> m_lastFrameStart{kNoFrame};
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::optional<REFERENCE_TIME> m_holdFrom;
  bool m_held = false;
  bool m_ended = false;
  bool m_released = false;
  bool m_repeating = false;
  std::chrono::milliseconds m_repeatInterval{0};
  std::optional<REFERENCE_TIME> m_noteFrom;
  std::optional<FrameInterval> m_noted;
  std::optional<FrameInterval> m_last;
};

}  // namespace znsshot::graph
