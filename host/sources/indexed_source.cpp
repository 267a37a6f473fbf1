// indexed_source.cpp: seeking and reading forward in terms of frame numbers.
#include "host/sources/indexed_source.h"

#include "host/cli/time_text.h"

namespace znsshot::sources {

// Turns times into frame numbers for sources with a constant rate. Seek only sets next_, and
// ReadNextFrame has the derived class fill the buffer for that number, then stamps it with times
// from timing_.
SourceFrame IndexedSource::FrameAt(int64_t index) const {
  return SourceFrame{timing_.StartOf(index), timing_.StartOf(index + 1), index, true};
}

bool IndexedSource::Seek(int64_t time, SeekTarget, std::string* error) {
  if (time < 0 || time > Duration()) {
    *error = "time " + cli::FormatTime(time) + " is outside the stream (0:00 to " +
             cli::FormatTime(Duration()) + ")";
    return false;
  }
  // With 50 frames at 25 per second, 19,999,999 gives frame 49, while 20,000,000, the duration,
  // gives 50 and the next read is End.
  next_ = time == Duration() ? frameCount_ : timing_.IndexAt(time);
  return true;
}

ReadResult IndexedSource::ReadNextFrame(uint8_t* buffer, size_t capacity, SourceFrame* frame,
                                        std::string* error) {
  if (next_ >= frameCount_) return ReadResult::End;
  if (capacity < FrameBytes()) {
    *error = "a frame buffer of " + std::to_string(capacity) + " bytes is too small for " +
             std::to_string(FrameBytes());
    return ReadResult::Failed;
  }
  // next_ moves on only after a successful read, so a failed frame is tried again by the next
  // call.
  if (!ReadFrame(next_, buffer, error)) return ReadResult::Failed;
  *frame = FrameAt(next_++);
  return ReadResult::Frame;
}

}  // namespace znsshot::sources
