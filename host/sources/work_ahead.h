// work_ahead.h: a thread that makes the next few items of a sequence while the last ones are used.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace znsshot::sources {

// Items are made on the thread in order, at most `depth` of them waiting to be taken, until one is
// the last or a stop is asked for. Start, Take and Stop are called from one thread at a time.
template <typename Item>
class WorkAhead {
 public:
  // make(&last) gives the next item and sets last when no item follows it.
  using Make = std::function<Item(bool* last)>;

  explicit WorkAhead(size_t depth) : m_depth(depth > 0 ? depth : 1) {}
  ~WorkAhead() { Stop(); }
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  bool Started() const { return m_thread.joinable(); }

  // Only while stopped.
  void Start(Make make) {
    m_items.clear();
    m_stop = m_done = false;
    m_thread = std::thread(&WorkAhead::Run, this, std::move(make));
  }

  // The next item, once it is made; nothing when the thread made its last one and all were taken.
  std::optional<Item> Take() {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return !m_items.empty() || m_done; });
    if (m_items.empty()) return std::nullopt;
    Item item = std::move(m_items.front());
    m_items.pop_front();
    m_changed.notify_all();
    return item;
  }

  // Ends the thread after the item it is making, and drops the items not taken.
  void Stop() {
    {
      std::lock_guard lock(m_lock);
      m_stop = true;
      m_changed.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
    m_items.clear();
  }

 private:
  void Run(const Make& make) {
    for (bool last = false; !last;) {
      {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_items.size() < m_depth || m_stop; });
        if (m_stop) break;
      }
      Item item = make(&last);
      std::lock_guard lock(m_lock);
      m_items.push_back(std::move(item));
      m_changed.notify_all();
    }
    std::lock_guard lock(m_lock);
    m_done = true;
    m_changed.notify_all();
  }

  const size_t m_depth;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<Item> m_items;
  bool m_stop = false;
  bool m_done = false;  // the thread made its last item or stopped
  std::thread m_thread;
};

}  // namespace znsshot::sources
