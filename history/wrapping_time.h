// wrapping_time.h: sums and differences of media times that wrap as 64-bit numbers do.
#pragma once

#include <cstdint>

#include "platform/dshow.h"

// Sample stamps, segment starts and request times come from other components and may lie anywhere
// in the range; computed in unsigned arithmetic, their sums and differences wrap instead of
// overflowing.
inline REFERENCE_TIME WrappingAdd(REFERENCE_TIME a, REFERENCE_TIME b) {
  return static_cast<REFERENCE_TIME>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline REFERENCE_TIME WrappingSubtract(REFERENCE_TIME a, REFERENCE_TIME b) {
  return static_cast<REFERENCE_TIME>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
