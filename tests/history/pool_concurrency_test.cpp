// pool_concurrency_test.cpp: a streaming thread stores frames while requests look up and convert
// and a flush resets the ring; run under ThreadSanitizer this shows races and lock-order faults.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "frame_fixtures.h"
#include "history/znsshot_buffer_pool.h"
#include "log/dump_message.h"
#include "test_sample.h"

namespace {

constexpr LONG kWidth = 64;
constexpr LONG kHeight = 8;

// Every stored frame is one grey, so a frame converted while it is being overwritten shows up
// as a picture of two greys.
bool IsOneGrey(const std::vector<BYTE>& argb) {
  for (size_t i = 0; i < argb.size(); i += 4) {
    if (argb[i] != argb[0] || argb[i + 1] != argb[0] || argb[i + 2] != argb[0] || argb[i + 3] != 255)
      return false;
  }
  return true;
}

TEST(PoolConcurrency, StreamingRequestsAndFlushesKeepFramesWhole) {
  // Logging on, so the log path is part of what runs concurrently (into the default sink).
  g_bDumpMsg = TRUE;
  ZNSShotBufferPool pool;
  ASSERT_EQ(pool.setMaxSize(4), S_OK);
  pool.setKeepBuffer(TRUE);

  std::atomic<bool> requestsDone{false};
  std::atomic<int> stored{0};
  std::thread streaming([&] {
    for (REFERENCE_TIME start = 0; !requestsDone; start += 40) {
      const BYTE grey = static_cast<BYTE>(16 + (start / 40) % 200);
      FrameSample sample(UniformFrame(kWidth, kHeight, grey), start, start + 40);
      if (SUCCEEDED(pool.addBuffer(sample.get(), 0))) ++stored;
    }
  });
  std::thread flushing([&] {
    while (!requestsDone) {
      pool.reset(-1);
      pool.signalBufferReady();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  std::atomic<int> torn{0};
  std::atomic<int> answered{0};
  auto requester = [&](REFERENCE_TIME step) {
    const BITMAPINFOHEADER format = FrameFormat(kWidth, kHeight);
    std::vector<BYTE> argb(kWidth * kHeight * 4);
    for (int i = 0; i < 300; ++i) {
      if (pool.copyBufferToARGB(i * step, argb.data(), &format) == S_OK) {
        ++answered;
        if (!IsOneGrey(argb)) ++torn;
      }
    }
  };
  std::thread first(requester, 40);
  std::thread second(requester, 130);
  first.join();
  second.join();
  requestsDone = true;
  flushing.join();
  streaming.join();
  g_bDumpMsg = FALSE;

  EXPECT_EQ(torn, 0);
  EXPECT_GT(answered, 0);
  EXPECT_GT(stored, 0);
}

}  // namespace
