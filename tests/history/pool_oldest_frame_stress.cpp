// pool_oldest_frame_stress.cpp: the oldest-frame requests against a ring being overwritten.
#include "pool_oldest_frame_stress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "history/znsshot_buffer_pool.h"
#include "indexed_frames.h"
#include "log/dump_message.h"
#include "test_sample.h"

namespace {

constexpr int kRingSize = 8;
constexpr REFERENCE_TIME kFrameDuration = 400000;

REFERENCE_TIME StartOf(int64_t frame) {
  return frame * kFrameDuration;
}

}  // namespace

void RunOldestFrameStress(std::chrono::milliseconds duration) {
  g_bDumpMsg = FALSE;
  ZNSShotBufferPool pool;
  ASSERT_EQ(pool.setMaxSize(kRingSize), S_OK);

  // begun: the number of the frame being stored (or last stored); stored: the last frame whose
  // store has returned. The ring holds at most the kRingSize frames up to `begun`.
  std::atomic<int64_t> begun{-1};
  std::atomic<int64_t> stored{-1};
  std::atomic<bool> done{false};
  std::thread streaming([&] {
    for (int64_t frame = 0; !done; ++frame) {
      FrameSample sample(IndexedFrame(static_cast<uint32_t>(frame)), StartOf(frame), StartOf(frame + 1));
      begun = frame;
      if (pool.addBuffer(sample.get(), 0) != S_OK) ADD_FAILURE() << "frame " << frame << " not stored";
      stored = frame;
    }
  });

  const IndexDecoder decoder;
  const BITMAPINFOHEADER format = FrameFormat(kIndexedWidth, kIndexedHeight);
  std::vector<BYTE> argb(kIndexedWidth * kIndexedHeight * 4);
  int64_t requests = 0;
  int64_t wrong = 0;
  const auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) {
    const int64_t oldest = stored - (kRingSize - 1);
    if (oldest < 0) continue;
    ++requests;
    const HRESULT hr = pool.copyBufferToARGB(StartOf(oldest) + kFrameDuration / 2, argb.data(), &format);
    const int64_t newestBegun = begun;
    const auto number = decoder.decode(argb);
    // The frame asked for or, once it is gone, the oldest frame held at some instant of the call:
    // never one beyond what the ring could have held by then.
    const int64_t latestOldest = newestBegun - (kRingSize - 1);
    const bool right =
        hr == S_OK && number && (*number == oldest || (*number > oldest && *number <= latestOldest));
    if (!right && ++wrong <= 5) {
      ADD_FAILURE() << "asked for frame " << oldest << ", got " << (number ? int64_t{*number} : -1) << " (hr "
                    << std::hex << hr << std::dec << ") with frames up to " << newestBegun << " begun";
    }
  }
  done = true;
  streaming.join();
  EXPECT_EQ(wrong, 0) << "of " << requests << " requests";
  EXPECT_GT(requests, 0);
}
