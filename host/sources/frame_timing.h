// frame_timing.h: frame times of a constant frame rate, exact in 100 ns units.
#pragma once

#include <cstdint>

namespace znsshot::sources {

struct FrameRate {
  int64_t numerator = 30;  // frames per `denominator` seconds; both positive
  int64_t denominator = 1;
};

// Frame i starts at floor(i * 10^7 * denominator / numerator): intervals follow each other with no
// gap and never drift, whatever the rate (frame 30 of 30000/1001 starts at exactly 1.001 s).
class FrameTiming {
 public:
  explicit FrameTiming(FrameRate rate) : m_rate(rate) {}

  int64_t StartOf(int64_t index) const;
  // The frame whose interval holds time (time >= 0).
  int64_t IndexAt(int64_t time) const;
  // The nominal interval, rounded down.
  int64_t FrameDuration() const;
  FrameRate Rate() const { return m_rate; }

 private:
  FrameRate m_rate;
};

}  // namespace znsshot::sources
