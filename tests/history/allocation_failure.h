// allocation_failure.h: makes one chosen allocation of the test program fail, to reach the
// out-of-memory paths without exhausting memory.
#pragma once

#include <cstddef>

// While alive, the nth operator new (any form) of exactly `size` bytes from now fails: the
// throwing forms throw std::bad_alloc, the nothrow forms return null. Single-threaded use.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(std::size_t size, int nth = 1);
  ~ScopedAllocationFailure();
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

  bool triggered() const;
};
