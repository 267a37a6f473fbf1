// frame_hold.h: what "the next frame" needs of a stream: a hold at a time that the host lets go.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dshow.h"

namespace znsshot::graph {

// A stream the host watches. Once HoldFrom(time) is set, the first frame whose interval ends after that time
// is kept back on the streaming thread until Release, or sent again and again after ReleaseRepeating: a
// request for "the next frame" started meanwhile gets that frame however late its thread arms it.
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

  struct FrameInterval {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
  };
  // From now on notes the first frame whose interval ends after time: the frame showing at that
  // time, which each way of taking a picture at it takes.
  virtual void NoteFrameAt(REFERENCE_TIME time) = 0;
  virtual std::optional<FrameInterval> NotedFrame() = 0;
  // The last frame that went by. Asked on the streaming thread while the filter works on a sample
  // (in a series' callback), it is that sample's frame: the next one comes only after it.
  virtual std::optional<FrameInterval> LastFrame() = 0;

  // Frames that went by so far, repeats included: the stream's progress, read from any thread.
  virtual uint64_t FramesMade() const = 0;
  // The start of the last frame that went by, or nullopt before the first.
  virtual std::optional<REFERENCE_TIME> LastFrameStart() const = 0;
};

}  // namespace znsshot::graph
