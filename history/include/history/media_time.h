// media_time.h: sums and differences of media times, wrapping at the range's ends as the processor does.
#pragma once

#include <cstdint>

#include "platform/dshow.h"

// Sample stamps, segment starts, intervals and request times come from other components and may lie
// anywhere in the range; computed in unsigned arithmetic, their sums and differences wrap as 64-bit
// two's complement numbers do instead of overflowing.
inline REFERENCE_TIME AddTimes(REFERENCE_TIME a, REFERENCE_TIME b) {
  return static_cast<REFERENCE_TIME>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline REFERENCE_TIME SubtractTimes(REFERENCE_TIME a, REFERENCE_TIME b) {
  return static_cast<REFERENCE_TIME>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
