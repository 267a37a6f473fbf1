// frame_source.h: what the host's video sources have in common: packed YUY2 frames with times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/sources/video_facts.h"

namespace znsshot::sources {

constexpr int64_t kUnitsPerSecond = 10'000'000;  // times are in 100 ns units

// One frame read from a source. Times count from the beginning of the source's stream.
struct SourceFrame {
  int64_t start = 0;
  int64_t stop = 0;   // the next frame's start
  int64_t index = 0;  // frame number from 0
  bool keyFrame = true;
};

enum class SeekTarget {
  KeyFrameBefore,   // the next frame read is the last key frame at or before the time (an earlier
                    // one where the file's stamps cannot say)
  FrameContaining,  // ... is the frame whose interval [start, stop) holds the time
};

enum class ReadResult { Frame, End, Failed };

// A source makes frames in YUY2 byte order (Y0 U Y1 V), rows top first, Width() * 2 bytes each,
// whatever its own format. Not safe to call from two threads at once.
class FrameSource {
 public:
  virtual ~FrameSource() = default;

  virtual int32_t Width() const = 0;  // even
  virtual int32_t Height() const = 0;
  size_t FrameBytes() const { return static_cast<size_t>(Width()) * 2 * static_cast<size_t>(Height()); }
  // The nominal frame interval; frames of a variable-rate file may differ from it.
  virtual int64_t FrameDuration() const = 0;
  virtual int64_t Duration() const = 0;
  // A few words for `info`: "test pattern", "raw UYVY frames", "h264 in matroska,webm".
  virtual std::string Description() const = 0;
  // What `info` tells of the video; a source with nothing to add gives its size and times, shown
  // as they are stored.
  virtual VideoFacts Facts() const {
    VideoFacts facts;
    facts.storedWidth = facts.displayWidth = Width();
    facts.storedHeight = facts.displayHeight = Height();
    if (FrameDuration() > 0) facts.frameRate = {kUnitsPerSecond, FrameDuration()};
    facts.duration = Duration();
    return facts;
  }

  // Moves to the frame for time (0 <= time <= Duration(); at Duration() the next read is the end).
  // False with a one-line reason in error otherwise, or when the source fails.
  virtual bool Seek(int64_t time, SeekTarget target, std::string* error) = 0;

  // The times the host will picture, told before the stream is read: a source may then
  // leave out frames that no other frame is decoded from and that show nowhere near those times
  // (the frame before one left out shows in its place). Sources that decode nothing ignore it.
  virtual void DecodeOnlyFor(std::vector<int64_t> times) {}

  // Writes the next frame into buffer (capacity at least FrameBytes()). Failed with a one-line
  // reason in error; End after the last frame.
  virtual ReadResult ReadNextFrame(uint8_t* buffer, size_t capacity, SourceFrame* frame,
                                   std::string* error) = 0;
};

}  // namespace znsshot::sources
