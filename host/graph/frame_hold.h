// frame_hold.h: what "the next frame" needs of a stream: a hold at a time that the host lets go.
#pragma once

#include <chrono>
#include <string>

#include "platform/dshow.h"

namespace znsshot::graph {

// Once HoldFrom(time) is set, the first frame whose interval ends after that time is kept back on
// the streaming thread until Release, or sent again and again after ReleaseRepeating: a request for
// "the next frame" started meanwhile gets that frame however late its thread arms it.
class FrameHold {
 public:
  virtual ~FrameHold() = default;

  virtual void HoldFrom(REFERENCE_TIME time) = 0;
  // Lets the held frame and all after it go.
  virtual void Release() = 0;
  // Lets the held frame go and sends it again every `interval` until Release.
  virtual void ReleaseRepeating(std::chrono::milliseconds interval) = 0;
  enum class Reached { Held, Ended, TimedOut };
  // Waits until a frame is held or the stream ended (or failed) before reaching the time.
  virtual Reached WaitUntilHeld(DWORD timeoutMs) = 0;
  // The stream's own reason for a failure, if it gave one.
  virtual std::string LastError() const = 0;
};

}  // namespace znsshot::graph
