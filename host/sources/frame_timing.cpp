// frame_timing.cpp: exact frame starts and their inverse, in 128-bit intermediates.
#include "host/sources/frame_timing.h"

#include "host/sources/frame_source.h"

namespace znsshot::sources {

int64_t FrameTiming::StartOf(int64_t index) const {
  const __int128 scaled = static_cast<__int128>(index) * kUnitsPerSecond * m_rate.denominator;
  return static_cast<int64_t>(scaled / m_rate.numerator);
}

int64_t FrameTiming::IndexAt(int64_t time) const {
  // floor(time * numerator / (10^7 * denominator)) is within one of the answer; the starts decide.
  const __int128 guess = static_cast<__int128>(time) * m_rate.numerator /
                         (static_cast<__int128>(kUnitsPerSecond) * m_rate.denominator);
  int64_t index = static_cast<int64_t>(guess);
  while (index > 0 && StartOf(index) > time) --index;
  while (StartOf(index + 1) <= time) ++index;
  return index;
}

int64_t FrameTiming::FrameDuration() const {
  return kUnitsPerSecond * m_rate.denominator / m_rate.numerator;
}

}  // namespace znsshot::sources
