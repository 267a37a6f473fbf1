// concurrency_test.cpp: requests from application threads while samples stream, a series aborted
// and restarted while it fires, flushes in between; run under ThreadSanitizer for races.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "filter_graph.h"
#include "support/expected_picture.h"

namespace znsshot::test {
namespace {

constexpr LONG kWidth = 16;
constexpr LONG kHeight = 8;
// The stream repeats this many different frames, which keeps the set of permitted pictures small.
constexpr int kFrames = 4;

// Global because the callback is a plain function with no access to the fixture, and atomic
// because it can be called on a different thread from the one that reads the count.
std::atomic<int> g_seriesPictures{0};
void CountPicture(BITMAP* bitmap, REFERENCE_TIME, DWORD) {
  // A call without a bitmap delivers no picture and is not counted.
  if (bitmap) ++g_seriesPictures;
}

// One thread pushes samples while others request pictures, until RunFor sets m_stop; the test then
// collects the futures. A picture mixed from two frames would match no entry in m_pictures and so
// show up as an error.
class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_graph.Start(Yuy2Type(kWidth, kHeight));
    for (int i = 0; i < kFrames; ++i) {
      m_frames.push_back(Yuy2Frame(kWidth, kHeight, i));
      // The set is complete before any thread starts and is just read afterwards, so it needs no
      // lock.
      m_pictures.insert(ExpectedPicture(m_frames.back(), kWidth, kHeight, kWidth, kHeight, 3));
    }
  }
  // Pushes samples until stopped, on a thread of its own.
  std::future<void> Stream() {
    return std::async(std::launch::async, [this] {
      for (int i = 0; !m_stop; ++i) {
        // Sample 5, for example, shows frame 1 and lasts from 5000 to 6000.
        m_graph.source()->Push(m_frames[i % kFrames], i * 1000, (i + 1) * 1000);
        // Flushes after every 50th sample, on the pushing thread itself, so this thread is not
        // inside Push at that moment.
        if (i % 50 == 49) {
          m_graph.FilterInput()->BeginFlush();
          m_graph.FilterInput()->EndFlush();
        }
      }
    });
  }
  // Requests pictures until stopped; every picture must be one of the frames.
  std::future<int> Request(std::function<HRESULT(BITMAP*, int)> take) {
    return std::async(std::launch::async, [this, take] {
      int good = 0;
      for (int round = 0; !m_stop; ++round) {
        // A new zeroed buffer for each round, so pixels of an earlier picture cannot pass for a
        // new one. It holds 16 * 8 * 3 = 384 bytes; rows of 48 bytes need no padding.
        std::vector<BYTE> pixels(kWidth * kHeight * 3);
        BITMAP bitmap = {};
        bitmap.bmBits = pixels.data();
        const HRESULT hr = take(&bitmap, round);
        // A request may fail while others abort and flush, but with no code other than E_FAIL.
        EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << std::hex << hr;
        if (hr == S_OK) {
          EXPECT_EQ(m_pictures.count(pixels), 1u);
          ++good;
        }
      }
      return good;
    });
  }
  void RunFor(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    m_stop = true;
  }
  FilterGraph m_graph;
  std::vector<std::vector<BYTE>> m_frames;
  std::set<std::vector<BYTE>> m_pictures;
  std::atomic<bool> m_stop{false};
};

TEST_F(ConcurrencyTest, ClassicRequestsAndASeriesWhileStreaming) {
  IZNSShot4* shot = m_graph.As<IZNSShot4>(IID_IZNSShot3);
  IZNSShot2* shot2 = m_graph.As<IZNSShot2>(IID_IZNSShot2);
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  g_seriesPictures = 0;
  auto streaming = Stream();
  IZNSShotSetting* settings = m_graph.As<IZNSShotSetting>(IID_IZNSShotSetting);
  auto next = Request([=](BITMAP* bitmap, int) {
    shot->SetSnapShotKeepBuffer(TRUE);
    return shot2->SnapShot(bitmap, kWidth, kHeight);
  });
  auto timed = Request([=](BITMAP* bitmap, int) { return shot->SnapShot2(bitmap, kWidth, kHeight, -1); });
  // Starts a series and aborts it about 2 milliseconds later, again and again, so aborts can meet
  // pictures being delivered. The settings are written and read in the same loop.
  auto restarts = std::async(std::launch::async, [&] {
    while (!m_stop) {
      shot->SnapShotContinue(CountPicture, 0, 0, 500, 0, 4, 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      shot->AbortSnapShotContinue();
      REFERENCE_TIME mean = 0;
      BOOL on = TRUE;
      settings->SetConfig(1, &on);
      settings->GetConfig(1, &mean);
    }
  });
  RunFor(1500);
  streaming.get();
  restarts.get();
  // Without at least one success the comparison in Request would not have been made at all.
  EXPECT_GT(next.get(), 0);
  EXPECT_GT(timed.get(), 0);
  EXPECT_GT(g_seriesPictures.load(), 0);
  LONG width = 0, height = 0;
  EXPECT_EQ(shot2->GetVideoSize(&width, &height), S_OK);
}

TEST_F(ConcurrencyTest, HistoryRequestsWhileStreamingAndFlushing) {
  IZNSShot4* pool = m_graph.As<IZNSShot4>(IID_IZNSShot4);
  ASSERT_EQ(pool->SetSnapShotBufferMaxSize(3), S_OK);
  ASSERT_EQ(pool->SetSnapShotKeepBuffer(TRUE), S_OK);
  auto streaming = Stream();
  // Round 7 asks for time 7000, where sample 7 starts, so requests and samples use the same scale.
  auto byTime = [=](BITMAP* bitmap, int round) {
    return pool->SnapShot4(bitmap, kWidth, kHeight, round * 1000);
  };
  auto first = Request(byTime);
  auto second = Request(byTime);
  RunFor(1000);
  streaming.get();
  // A request may still wait on a history emptied by the last flush: end that wait.
  pool->AbortSnapShotContinue();
  // The sum is checked because one of the two threads may have had no success.
  EXPECT_GT(first.get() + second.get(), 0);
}

}  // namespace
}  // namespace znsshot::test
