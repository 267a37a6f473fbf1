// indexed_source.h: a source whose frames are all key frames, read by number at a constant rate.
#pragma once

#include "host/sources/frame_source.h"
#include "host/sources/frame_timing.h"

namespace znsshot::sources {

class IndexedSource : public FrameSource {
 public:
  IndexedSource(FrameRate rate, int64_t frameCount) : timing_(rate), frameCount_(frameCount) {}

  int64_t FrameCount() const { return frameCount_; }
  const FrameTiming& timing() const { return timing_; }
  SourceFrame FrameAt(int64_t index) const;

  // Writes frame index (0 <= index < FrameCount()) into buffer of FrameBytes().
  virtual bool ReadFrame(int64_t index, uint8_t* buffer, std::string* error) = 0;

  int64_t FrameDuration() const override { return timing_.FrameDuration(); }
  int64_t Duration() const override { return timing_.StartOf(frameCount_); }
  // Every frame is a key frame, so both targets are the frame that holds the time.
  bool Seek(int64_t time, SeekTarget target, std::string* error) override;
  ReadResult ReadNextFrame(uint8_t* buffer, size_t capacity, SourceFrame* frame, std::string* error) override;

 private:
  FrameTiming timing_;
  int64_t frameCount_;
  int64_t next_ = 0;
};

}  // namespace znsshot::sources
