// held_frames_test.cpp: the stream held in front of a frame, then let go once or with that frame
// repeated until a late request has had it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "host/sources/test_pattern.h"
#include "host/znsshot/held_frames.h"

namespace znsshot::host {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kHeldIndex = 5;

REFERENCE_TIME FrameStart(int64_t index) {
  return index * 10'000'000 / 30;
}

struct Pushed {
  graph::GeneratedFrame frame;
  size_t bytesHash;
};

size_t HashOf(const Bytes& bytes) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The push source's side: a thread asking for frames until the stream ends or the test is done.
class Streaming {
 public:
  explicit Streaming(HeldFrames& frames) : m_frames(frames), m_thread([this] { Run(); }) {}
  ~Streaming() {
    {
      std::lock_guard lock(m_lock);
      m_stop = true;
    }
    m_frames.Release();
    m_thread.join();
  }

  // Waits until what came out satisfies done(frames); false after ten seconds.
  template <typename Done>
  bool WaitUntil(Done done) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(m_pushed); });
  }
  bool WaitFor(size_t count) {
    return WaitUntil([count](const std::vector<Pushed>& pushed) { return pushed.size() >= count; });
  }
  std::vector<Pushed> Frames() {
    std::lock_guard lock(m_lock);
    return m_pushed;
  }

 private:
  void Run() {
    Bytes buffer(static_cast<size_t>(m_frames.FrameBytes()));
    for (;;) {
      {
        std::lock_guard lock(m_lock);
        if (m_stop) return;
      }
      graph::GeneratedFrame frame;
      if (m_frames.FillNextFrame(buffer.data(), static_cast<LONG>(buffer.size()), &frame) != S_OK) return;
      std::lock_guard lock(m_lock);
      m_pushed.push_back({frame, HashOf(buffer)});
      m_changed.notify_all();
    }
  }

  HeldFrames& m_frames;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Pushed> m_pushed;
  bool m_stop = false;
  std::thread m_thread;
};

size_t PatternFrameHash(int64_t index) {
  Bytes bytes(static_cast<size_t>(sources::kPatternWidth) * sources::kPatternHeight * 2);
  sources::DrawPatternFrame(index, sources::kPatternWidth, sources::kPatternHeight, bytes.data());
  return HashOf(bytes);
}

class HeldFramesTest : public testing::Test {
 protected:
  HeldFramesTest()
      : m_frames(
            std::make_unique<sources::SourceFrameGenerator>(std::make_unique<sources::TestPatternSource>())) {
    m_frames.HoldFrom(FrameStart(kHeldIndex) + 1);
  }

  // Checks that frames [from, to) of what came out are the pattern's frames first, first + 1, ...
  static void ExpectFollowing(const std::vector<Pushed>& pushed, size_t from, size_t to, int64_t first) {
    for (size_t i = from; i < to; ++i) {
      const int64_t index = first + static_cast<int64_t>(i - from);
      EXPECT_EQ(pushed[i].frame.start, FrameStart(index)) << "frame " << i;
      EXPECT_EQ(pushed[i].bytesHash, PatternFrameHash(index)) << "frame " << i;
    }
  }

  HeldFrames m_frames;
};

TEST_F(HeldFramesTest, ReleaseLetsTheHeldFrameAndTheFollowingOnesGo) {
  Streaming streaming(m_frames);
  ASSERT_EQ(m_frames.WaitUntilHeld(10000), HeldFrames::Reached::Held);
  ASSERT_TRUE(streaming.WaitFor(kHeldIndex));
  EXPECT_EQ(streaming.Frames().size(), static_cast<size_t>(kHeldIndex)) << "the held frame went early";

  m_frames.Release();
  ASSERT_TRUE(streaming.WaitFor(kHeldIndex + 3));
  ExpectFollowing(streaming.Frames(), 0, kHeldIndex + 3, 0);
}

TEST_F(HeldFramesTest, RepeatingSendsTheHeldFrameUntilReleased) {
  constexpr size_t kRepeats = 4;
  Streaming streaming(m_frames);
  ASSERT_EQ(m_frames.WaitUntilHeld(10000), HeldFrames::Reached::Held);

  m_frames.ReleaseRepeating(std::chrono::milliseconds(1));
  ASSERT_TRUE(streaming.WaitFor(kHeldIndex + 1 + kRepeats));
  m_frames.Release();
  const REFERENCE_TIME heldStart = FrameStart(kHeldIndex);
  ASSERT_TRUE(streaming.WaitUntil(
      [&](const std::vector<Pushed>& pushed) { return pushed.back().frame.start != heldStart; }));

  const std::vector<Pushed> pushed = streaming.Frames();
  ExpectFollowing(pushed, 0, kHeldIndex + 1, 0);
  // The held frame again, with its own times and number, until the release.
  size_t next = kHeldIndex + 1;
  while (pushed[next].frame.start == heldStart) {
    EXPECT_EQ(pushed[next].frame.stop, pushed[kHeldIndex].frame.stop);
    EXPECT_EQ(pushed[next].frame.mediaStart, kHeldIndex);
    EXPECT_EQ(pushed[next].frame.length, pushed[kHeldIndex].frame.length);
    EXPECT_EQ(pushed[next].bytesHash, pushed[kHeldIndex].bytesHash) << "repeat " << next;
    ++next;
  }
  EXPECT_GE(next, kHeldIndex + 1 + kRepeats);
  ExpectFollowing(pushed, next, pushed.size(), kHeldIndex + 1);
}

}  // namespace
}  // namespace znsshot::host
