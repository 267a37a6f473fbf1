// pool_wait_test.cpp: a request that waits for a first frame, and what ends its wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "pool_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr char kWaitIn[] = "[ZNSShotBufferPool][_waitBufferReady] IN\n";

// Well below the pool's 30 s limit: a wait that lasts this long was not ended by the event.
constexpr auto kEndedByEvent = 10s;
// Long enough to see that a waiter is still waiting.
constexpr auto kStillWaiting = 300ms;

class PoolWaitTest : public PoolTest {
 protected:
  // Starts a request on its own thread and returns once it is waiting on the pool's event.
  std::future<Request> waitingRequest(REFERENCE_TIME t, int waitersBefore = 0) {
    auto future = std::async(std::launch::async, [this, t] { return RequestFrom(m_pool, t); });
    EXPECT_TRUE(WaitForWaiters(waitersBefore + 1)) << "the request never started waiting";
    return future;
  }

  bool WaitForWaiters(int count) {
    const auto deadline = std::chrono::steady_clock::now() + kEndedByEvent;
    while (std::chrono::steady_clock::now() < deadline) {
      if (static_cast<int>(MessagesStartingWith(m_capture, kWaitIn).size()) >= count) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  static bool finishesSoon(std::future<Request>& future) {
    return future.wait_for(kEndedByEvent) == std::future_status::ready;
  }
};

TEST_F(PoolWaitTest, FrameStoredFromAnotherThreadEndsTheWait) {
  auto waiting = waitingRequest(50);
  ASSERT_EQ(add(40, 80), S_OK);
  ASSERT_TRUE(finishesSoon(waiting));
  const Request answer = waiting.get();
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_EQ(answer.pixels, pixelsOf(40));
  EXPECT_EQ(MessagesStartingWith(m_capture, "[ZNSShotBufferPool][_waitBufferReady]"),
            (std::vector<std::string>{kWaitIn, "[ZNSShotBufferPool][_waitBufferReady] OUT\n"}));
}

TEST_F(PoolWaitTest, RefusedSampleEndsTheWaitToo) {
  auto waiting = waitingRequest(0);
  std::vector<BYTE> bytes = UniformFrame(kFrameWidth, kFrameHeight, 16);
  RefusingSample refused(bytes.data(), static_cast<LONG>(bytes.size()), E_POINTER, 4);
  EXPECT_TRUE(FAILED(m_pool.addBuffer(&refused, 0)));
  ASSERT_TRUE(finishesSoon(waiting));
  EXPECT_EQ(waiting.get().hr, E_FAIL);
}

TEST_F(PoolWaitTest, SignalEndsTheWaitWithNothingToConvert) {
  auto waiting = waitingRequest(0);
  m_pool.signalBufferReady();
  ASSERT_TRUE(finishesSoon(waiting));
  const Request answer = waiting.get();
  EXPECT_EQ(answer.hr, E_FAIL);
  EXPECT_EQ(answer.pixels, std::vector<BYTE>(8, 0xCD));
}

// End of stream after a flush with the option on: the request wakes and gets the frame last
// written before the flush.
TEST_F(PoolWaitTest, SignalAfterKeepingResetGivesTheLastFrame) {
  m_pool.setKeepBuffer(TRUE);
  ASSERT_EQ(m_pool.setMaxSize(2), S_OK);
  for (REFERENCE_TIME start : {0, 40, 80}) ASSERT_EQ(add(start, start + 40), S_OK);
  m_pool.reset(-1);
  auto waiting = waitingRequest(40);
  m_pool.signalBufferReady();
  ASSERT_TRUE(finishesSoon(waiting));
  const Request answer = waiting.get();
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_EQ(answer.pixels, pixelsOf(80));
}

TEST_F(PoolWaitTest, WaitBufferReadyReturnsAtOnceWhenAFrameIsHeld) {
  ASSERT_EQ(add(0, 40), S_OK);
  m_capture.clear();
  EXPECT_EQ(m_pool.waitBufferReady(), S_OK);
  EXPECT_EQ(m_capture.messages(), std::vector<std::string>{"[ZNSShotBufferPool][_isValid] : 1\n"});
}

TEST_F(PoolWaitTest, WaitBufferReadyEndsOnSignal) {
  auto waiting = std::async(std::launch::async, [this] { return m_pool.waitBufferReady(); });
  ASSERT_TRUE(WaitForWaiters(1));
  m_pool.signalBufferReady();
  ASSERT_EQ(waiting.wait_for(kEndedByEvent), std::future_status::ready);
  EXPECT_EQ(waiting.get(), S_OK);
}

// The event is auto-reset: one set releases one waiter.
TEST_F(PoolWaitTest, OneSignalReleasesOneWaiter) {
  auto first = waitingRequest(0, 0);
  auto second = waitingRequest(0, 1);
  m_pool.signalBufferReady();
  const auto deadline = std::chrono::steady_clock::now() + kEndedByEvent;
  while (first.wait_for(1ms) != std::future_status::ready &&
         second.wait_for(1ms) != std::future_status::ready) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no waiter was released";
  }
  std::this_thread::sleep_for(kStillWaiting);
  const int released =
      (first.wait_for(0s) == std::future_status::ready) + (second.wait_for(0s) == std::future_status::ready);
  EXPECT_EQ(released, 1);
  m_pool.signalBufferReady();
  EXPECT_TRUE(finishesSoon(first));
  EXPECT_TRUE(finishesSoon(second));
}

// A set with no waiter is kept for the next wait, unless a reset clears it.
TEST_F(PoolWaitTest, PendingSignalIsKeptUntilAReset) {
  m_pool.signalBufferReady();
  auto unblocked = std::async(std::launch::async, [this] { return request(0); });
  EXPECT_TRUE(finishesSoon(unblocked)) << "the pending set should end the wait at once";
  unblocked.get();

  m_pool.signalBufferReady();
  m_pool.reset(-1);
  m_capture.clear();
  auto waiting = waitingRequest(0);
  EXPECT_EQ(waiting.wait_for(kStillWaiting), std::future_status::timeout) << "reset should clear the set";
  m_pool.signalBufferReady();
  EXPECT_TRUE(finishesSoon(waiting));
}

}  // namespace
