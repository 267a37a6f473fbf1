// handoff_queue.h: a few items handed from one thread to another in order, in slots made once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace znsshot::graph {

// One thread pushes, another pops; at most `capacity` items wait between them. Once closed, both
// sides return at once and what waits is dropped, until Reopen. Nothing is allocated after the
// constructor.
template <typename Item>
class HandoffQueue {
 public:
  explicit HandoffQueue(size_t capacity) : m_slots(capacity > 0 ? capacity : 1) {}
  HandoffQueue(const HandoffQueue&) = delete;
  HandoffQueue& operator=(const HandoffQueue&) = delete;

  // Waits for room; false (the item dropped) once closed.
  bool Push(Item item) {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_count < m_slots.size() || m_closed; });
    if (m_closed) return false;
    m_slots[(m_first + m_count) % m_slots.size()] = std::move(item);
    ++m_count;
    m_changed.notify_all();
    return true;
  }

  // Waits for the next item; nothing once closed.
  std::optional<Item> Pop() {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_count > 0 || m_closed; });
    if (m_closed) return std::nullopt;
    std::optional<Item> item = TakeFirst();
    m_changed.notify_all();
    return item;
  }

  // The waiting items go, one at a time, each released outside the lock: it may hand a resource
  // back to someone waiting for it.
  void Close() {
    for (;;) {
      std::optional<Item> dropped;
      {
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_changed.notify_all();
        if (m_count == 0) return;
        dropped = TakeFirst();
      }
    }
  }

  // Empty and open again; only while neither side uses it.
  void Reopen() {
    std::lock_guard lock(m_lock);
    m_closed = false;
    m_first = m_count = 0;
  }

  size_t Capacity() const { return m_slots.size(); }

 private:
  // Under the lock, with an item waiting.
  std::optional<Item> TakeFirst() {
    std::optional<Item> item = std::move(m_slots[m_first]);
    m_slots[m_first].reset();
    m_first = (m_first + 1) % m_slots.size();
    --m_count;
    return item;
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::optional<Item>> m_slots;
  size_t m_first = 0;
  size_t m_count = 0;
  bool m_closed = false;
};

}  // namespace znsshot::graph
