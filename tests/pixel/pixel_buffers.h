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
      : m_storage(bytes + misalign, fill), m_misalign(misalign) {}

  uint8_t* data() { return m_storage.data() + m_misalign; }
  const uint8_t* data() const { return m_storage.data() + m_misalign; }
  size_t size() const { return m_storage.size() - m_misalign; }
  std::vector<uint8_t> bytes() const { return {data(), data() + size()}; }

 private:
  std::vector<uint8_t> m_storage;
  size_t m_misalign;
};

inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(generator));
  return bytes;
}
