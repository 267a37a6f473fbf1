// indexed_source.h: a source whose frames are all key frames, read by number at a constant rate.
#pragma once

#include "host/sources/frame_source.h"
#include "host/sources/frame_timing.h"

namespace znsshot::sources {

class IndexedSource : public FrameSource {
 public:
  IndexedSource(FrameRate rate, int64_t frameCount) : m_timing(rate), m_frameCount(frameCount) {}

  int64_t FrameCount() const { return m_frameCount; }
  const FrameTiming& Timing() const { return m_timing; }
  SourceFrame FrameAt(int64_t index) const;

  // Writes frame index (0 <= index < FrameCount()) into buffer of FrameBytes().
  virtual bool ReadFrame(int64_t index, uint8_t* buffer, std::string* error) = 0;

  int64_t FrameDuration() const override { return m_timing.FrameDuration(); }
  int64_t Duration() const override { return m_timing.StartOf(m_frameCount); }
  // Every frame is a key frame, so both targets are the frame that holds the time.
  bool Seek(int64_t time, SeekTarget target, std::string* error) override;
  ReadResult ReadNextFrame(uint8_t* buffer, size_t capacity, SourceFrame* frame, std::string* error) override;

 private:
  FrameTiming m_timing;
  int64_t m_frameCount;
  int64_t m_next = 0;
};

}  // namespace znsshot::sources
