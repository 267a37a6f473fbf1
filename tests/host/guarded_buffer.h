// guarded_buffer.h: memory that ends at a page no one may touch, so that a write past its end by a
// library the sanitizers cannot see into faults at once (Linux).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace znsshot::testing {

class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size) : m_size(size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t usable = (size + page - 1) / page * page;
    m_mapped = usable + page;
    void* start = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return;
    m_base = static_cast<uint8_t*>(start);
    if (mprotect(m_base + usable, page, PROT_NONE) != 0) {
      munmap(m_base, m_mapped);
      m_base = nullptr;
      return;
    }
    m_data = m_base + usable - size;
  }
  ~GuardedBuffer() {
    if (m_base != nullptr) munmap(m_base, m_mapped);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  // Null when the memory could not be mapped.
  uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  size_t m_size;
  size_t m_mapped = 0;
  uint8_t* m_base = nullptr;
  uint8_t* m_data = nullptr;
};

}  // namespace znsshot::testing
