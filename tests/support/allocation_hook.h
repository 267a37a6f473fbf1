// allocation_hook.h: the program's one replacement of operator new, for the tests and the benchmarks:
// makes one chosen allocation fail, to reach the out-of-memory paths without exhausting memory, and
// counts what the program allocates. Link znsshot_allocation_hook into the program to have it.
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

// While alive, counts the calls of operator new (any form) and the bytes they ask for.
class ScopedAllocationTally {
 public:
  ScopedAllocationTally();
  ~ScopedAllocationTally();
  ScopedAllocationTally(const ScopedAllocationTally&) = delete;
  ScopedAllocationTally& operator=(const ScopedAllocationTally&) = delete;

  std::size_t bytes() const;
  std::size_t allocations() const;
};
