// pixel_buffers.h: test buffers placed at the end of their allocation, and seeded random bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// A byte block whose last byte is the last byte of its heap allocation, so that an over-read or
// over-write is caught under AddressSanitizer; `misalign` shifts its start off the allocator's
// alignment.
class EndPlacedBuffer {
 public:
  explicit EndPlacedBuffer(size_t bytes, size_t misalign = 0, uint8_t fill = 0)
      : storage_(bytes + misalign, fill), misalign_(misalign) {}

  uint8_t* data() { return storage_.data() + misalign_; }
  const uint8_t* data() const { return storage_.data() + misalign_; }
  size_t size() const { return storage_.size() - misalign_; }
  std::vector<uint8_t> bytes() const { return {data(), data() + size()}; }

 private:
  std::vector<uint8_t> storage_;
  size_t misalign_;
};

inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(generator));
  return bytes;
}
