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

  explicit WorkAhead(size_t depth) : depth_(depth > 0 ? depth : 1) {}
  ~WorkAhead() { Stop(); }
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  bool Started() const { return thread_.joinable(); }

  // Only while stopped.
  void Start(Make make) {
    items_.clear();
    stop_ = done_ = false;
    thread_ = std::thread(&WorkAhead::Run, this, std::move(make));
  }

  // The next item, once it is made; nothing when the thread made its last one and all were taken.
  std::optional<Item> Take() {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [&] { return !items_.empty() || done_; });
    if (items_.empty()) return std::nullopt;
    Item item = std::move(items_.front());
    items_.pop_front();
    changed_.notify_all();
    return item;
  }

  // Ends the thread after the item it is making, and drops the items not taken.
  void Stop() {
    {
      std::lock_guard lock(lock_);
      stop_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    items_.clear();
  }

 private:
  void Run(const Make& make) {
    for (bool last = false; !last;) {
      {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return items_.size() < depth_ || stop_; });
        if (stop_) break;
      }
      Item item = make(&last);
      std::lock_guard lock(lock_);
      items_.push_back(std::move(item));
      changed_.notify_all();
    }
    std::lock_guard lock(lock_);
    done_ = true;
    changed_.notify_all();
  }

  const size_t depth_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Item> items_;
  bool stop_ = false;
  bool done_ = false;  // the thread made its last item or stopped
  std::thread thread_;
};

}  // namespace znsshot::sources
