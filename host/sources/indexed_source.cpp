// indexed_source.cpp: seeking and reading forward in terms of frame numbers.
#include "host/sources/indexed_source.h"

#include "host/cli/time_text.h"

namespace znsshot::sources {

// Serves seeks and reads by frame number: m_next is the frame the next read hands out, set by Seek
// from a time and moved on by a successful read. A frame's stop is the next frame's start, so
// intervals meet without a gap.
SourceFrame IndexedSource::FrameAt(int64_t index) const {
  return SourceFrame{m_timing.StartOf(index), m_timing.StartOf(index + 1), index, true};
}

bool IndexedSource::Seek(int64_t time, SeekTarget, std::string* error) {
  if (time < 0 || time > Duration()) {
    *error = "time " + cli::FormatTime(time) + " is outside the stream (0:00 to " +
             cli::FormatTime(Duration()) + ")";
    return false;
  }
  // The stream's end becomes one past the last frame, which makes the next read return End.
  m_next = time == Duration() ? m_frameCount : m_timing.IndexAt(time);
  return true;
}

ReadResult IndexedSource::ReadNextFrame(uint8_t* buffer, size_t capacity, SourceFrame* frame,
                                        std::string* error) {
  if (m_next >= m_frameCount) return ReadResult::End;
  if (capacity < FrameBytes()) {
    *error = "a frame buffer of " + std::to_string(capacity) + " bytes is too small for " +
             std::to_string(FrameBytes());
    return ReadResult::Failed;
  }
  // A failed read leaves m_next alone.
  if (!ReadFrame(m_next, buffer, error)) return ReadResult::Failed;
  *frame = FrameAt(m_next++);
  return ReadResult::Frame;
}

}  // namespace znsshot::sources
