// allocation_hook.cpp: the program's replacement operator new/delete family, over malloc/free.
#include "allocation_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_failSize{0};
std::atomic<int> g_failCountdown{0};
std::atomic<bool> g_triggered{false};
std::atomic<bool> g_tallying{false};
std::atomic<std::size_t> g_tallied{0};
std::atomic<std::size_t> g_talliedCalls{0};

bool shouldFail(std::size_t size) {
  if (g_failCountdown.load() <= 0 || size != g_failSize.load()) return false;
  if (g_failCountdown.fetch_sub(1) != 1) return false;
  g_triggered = true;
  return true;
}

void* allocate(std::size_t size) noexcept {
  if (g_tallying.load()) {
    g_tallied += size;
    ++g_talliedCalls;
  }
  if (shouldFail(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

ScopedAllocationFailure::ScopedAllocationFailure(std::size_t size, int nth) {
  g_triggered = false;
  g_failSize = size;
  g_failCountdown = nth;
}

ScopedAllocationFailure::~ScopedAllocationFailure() {
  g_failCountdown = 0;
}

bool ScopedAllocationFailure::triggered() const {
  return g_triggered;
}

ScopedAllocationTally::ScopedAllocationTally() {
  g_tallied = 0;
  g_talliedCalls = 0;
  g_tallying = true;
}

ScopedAllocationTally::~ScopedAllocationTally() {
  g_tallying = false;
}

std::size_t ScopedAllocationTally::bytes() const {
  return g_tallied;
}

std::size_t ScopedAllocationTally::allocations() const {
  return g_talliedCalls;
}

void* operator new(std::size_t size) {
  return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
  return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
