// znsshot_buffer_pool_test.cpp: the ring's write order, the time lookup, resets and sizes.
#include "history/znsshot_buffer_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pool_fixture.h"
#include "support/allocation_hook.h"

namespace {

using Lines = std::vector<std::string>;

Lines AddLines(const DebugCapture& capture) {
  return MessagesStartingWith(capture, "[ZNSShotBufferPool][addBuffer]");
}

// The ring position the last request's closing line names; -2 when no request closed. Only the log
// tells positions apart, so only this file, which checks the log's wording, reads it.
int LoggedIndex(const DebugCapture& capture) {
  int index = -2;
  const Lines closing = MessagesStartingWith(capture, "[ZNSShotBufferPool][copyBufferToARGB] index:");
  if (!closing.empty())
    std::sscanf(closing.back().c_str(), "[ZNSShotBufferPool][copyBufferToARGB] index:%d", &index);
  return index;
}

TEST(PoolLifetime, LogsItsConstructionAndDestruction) {
  g_bDumpMsg = TRUE;
  DebugCapture capture;
  { ZNSShotBufferPool pool; }
  g_bDumpMsg = FALSE;
  EXPECT_EQ(capture.messages(),
            (Lines{"[ZNSShotBufferPool][ZNSShotBufferPool]\n", "[ZNSShotBufferPool][reset]\n",
                   "[ZNSShotBufferPool][clear]\n", "[ZNSShotBufferPool][~ZNSShotBufferPool]\n",
                   "[ZNSShotBufferPool][clear]\n"}));
}

TEST_F(PoolTest, NewPoolWritesEveryFrameToPositionZero) {
  EXPECT_TRUE(m_pool.isEmpty());
  for (REFERENCE_TIME start : {0, 40, 80}) ASSERT_EQ(add(start, start + 40), S_OK);
  EXPECT_EQ(AddLines(m_capture), Lines(3, "[ZNSShotBufferPool][addBuffer] to index:0 (Max:1)\n"));
  EXPECT_FALSE(m_pool.isEmpty());
  // Only the newest frame is held.
  const Request answer = request(0);
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_EQ(LoggedIndex(m_capture), 0);
  EXPECT_EQ(answer.pixels, pixelsOf(80));
}

TEST_F(PoolTest, WritesPositionsInTurnAndOverwritesTheOldestFrame) {
  ASSERT_EQ(m_pool.setMaxSize(3), S_OK);
  for (REFERENCE_TIME start : {0, 40, 80, 120}) ASSERT_EQ(add(start, start + 40), S_OK);
  EXPECT_EQ(AddLines(m_capture), (Lines{"[ZNSShotBufferPool][addBuffer] to index:0 (Max:3)\n",
                                        "[ZNSShotBufferPool][addBuffer] to index:1 (Max:3)\n",
                                        "[ZNSShotBufferPool][addBuffer] to index:2 (Max:3)\n",
                                        "[ZNSShotBufferPool][addBuffer] to index:0 (Max:3)\n"}));
  const Request answer = request(10);  // [0, 40) is gone: the earliest later start is [40, 80)
  EXPECT_EQ(LoggedIndex(m_capture), 1);
  EXPECT_EQ(answer.pixels, pixelsOf(40));
}

// A refused sample still takes its position and sets the event; the position keeps its old frame.
TEST_F(PoolTest, RefusedStoreAdvancesAndLeavesThePositionsFrame) {
  ASSERT_EQ(m_pool.setMaxSize(2), S_OK);
  for (REFERENCE_TIME start : {0, 40, 80}) ASSERT_EQ(add(start, start + 40), S_OK);  // [40, 80) at 1
  std::vector<BYTE> bytes = UniformFrame(kFrameWidth, kFrameHeight, 16);
  RefusingSample refused(bytes.data(), static_cast<LONG>(bytes.size()), E_POINTER, 4);
  m_capture.clear();
  EXPECT_TRUE(FAILED(m_pool.addBuffer(&refused, 0)));
  ASSERT_EQ(add(120, 160), S_OK);
  EXPECT_EQ(AddLines(m_capture), (Lines{"[ZNSShotBufferPool][addBuffer] to index:1 (Max:2)\n",
                                        "[ZNSShotBufferPool][addBuffer] to index:0 (Max:2)\n"}));
  EXPECT_EQ(request(50).pixels, pixelsOf(40));
  // The refused position is the last written one: the kept-frame fallback answers with its frame.
  ASSERT_EQ(add(160, 200), S_OK);                    // position 1 again, now [160, 200)
  EXPECT_TRUE(FAILED(m_pool.addBuffer(&refused, 0)));  // position 0 keeps [120, 160)
  m_pool.setKeepBuffer(TRUE);
  const Request fallback = request(1000);
  EXPECT_EQ(LoggedIndex(m_capture), 0);
  EXPECT_EQ(fallback.pixels, pixelsOf(120));
}

struct LookupCase {
  REFERENCE_TIME t;
  BOOL keepBuffer;
  HRESULT hr;
  int index;
  REFERENCE_TIME answeringStart;  // which frame's pixels arrive
  const char* lookupLine;
};

TEST_F(PoolTest, LooksUpContainingThenEarliestLaterThenKeptFrame) {
  ASSERT_EQ(m_pool.setMaxSize(3), S_OK);
  for (REFERENCE_TIME start : {0, 40, 80}) ASSERT_EQ(add(start, start + 40), S_OK);
  const LookupCase cases[] = {
      {40, FALSE, S_OK, 1, 40,
       "[ZNSShotBufferPool][_getBufferIndexByTime] buffer match for time:40, index:1, diff = 0, start:40, "
       "end:80\n"},
      {39, FALSE, S_OK, 0, 0,
       "[ZNSShotBufferPool][_getBufferIndexByTime] buffer match for time:39, index:0, diff = 39, start:0, "
       "end:40\n"},
      {-10, FALSE, S_OK, 0, 0,
       "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer match for time:-10, using nearest:0, diff = 10, "
       "start:0, end:40\n"},
      {120, FALSE, E_FAIL, -1, -1,
       "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer available!!, keep buffer:0, last Index:2\n"},
      {40, TRUE, S_OK, 1, 40,
       "[ZNSShotBufferPool][_getBufferIndexByTime] buffer match for time:40, index:1, diff = 0, start:40, "
       "end:80\n"},
      {-10, TRUE, S_OK, 0, 0,
       "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer match for time:-10, using nearest:0, diff = 10, "
       "start:0, end:40\n"},
      {120, TRUE, S_OK, 2, 80,
       "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer available, but keep buffer applied. last index: "
       "2\n"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " keep=" << c.keepBuffer);
    m_pool.setKeepBuffer(c.keepBuffer);
    m_capture.clear();
    const Request answer = request(c.t);
    EXPECT_EQ(answer.hr, c.hr);
    EXPECT_EQ(LoggedIndex(m_capture), c.index);
    if (c.answeringStart >= 0) {
      EXPECT_EQ(answer.pixels, pixelsOf(c.answeringStart));
    } else {
      EXPECT_EQ(answer.pixels, std::vector<BYTE>(8, 0xCD)) << "nothing is written on failure";
    }
    char closing[96];
    std::snprintf(closing, sizeof closing, "[ZNSShotBufferPool][copyBufferToARGB] index:%d, hr = %x\n",
                  c.index, static_cast<unsigned>(c.hr));
    EXPECT_EQ(m_capture.messages(),
              (Lines{"[ZNSShotBufferPool][copyBufferToARGB]\n", "[ZNSShotBufferPool][_isValid] : 1\n",
                     "[ZNSShotBufferPool][_getBufferIndexByTime]\n", c.lookupLine, closing}));
  }
}

TEST_F(PoolTest, FailedLookupClosesWithEFailInHex) {
  ASSERT_EQ(add(0, 40), S_OK);
  m_capture.clear();
  EXPECT_EQ(request(40).hr, E_FAIL);
  EXPECT_EQ(MessagesStartingWith(m_capture, "[ZNSShotBufferPool][copyBufferToARGB] index"),
            Lines{"[ZNSShotBufferPool][copyBufferToARGB] index:-1, hr = 80004005\n"});
}

struct Frame {
  REFERENCE_TIME start, stop;
};

struct RingCase {
  const char* name;
  int maxSize;
  std::vector<Frame> frames;  // added in this order
  REFERENCE_TIME t;
  int index;
  REFERENCE_TIME answeringStart;
  HRESULT hr = S_OK;
};

TEST_F(PoolTest, LookupFollowsPositionOrderNotTimeOrder) {
  const RingCase cases[] = {
      {"after the ring wraps the earliest later start wins", 2, {{0, 40}, {40, 80}, {120, 160}}, 30, 1, 40},
      {"equal starts: the lower position", 2, {{50, 60}, {50, 70}}, 45, 0, 50},
      {"two containing frames: the lower position, not the newer frame", 2, {{0, 100}, {50, 150}}, 60, 0, 0},
      {"zero-length frame holds its start", 2, {{50, 50}, {60, 70}}, 50, 0, 50},
      {"zero-length frame as the nearest", 2, {{50, 50}, {60, 70}}, 40, 0, 50},
      {"zero-length frame holds nothing after its start", 2, {{50, 50}, {60, 70}}, 55, 1, 60},
      {"a frame that ended before is never the nearest", 2, {{0, 40}, {200, 240}}, 100, 1, 200},
      // Times more than half the range apart: a wrapped difference would have the wrong sign.
      {"the earliest possible time finds the first frame", 1, {{100, 140}}, INT64_MIN, 0, 100},
      {"a frame that ended long before the latest time is no answer",
       1,
       {{-100, -60}},
       INT64_MAX,
       -1,
       -1,
       E_FAIL},
      {"nor is the older of two such frames", 2, {{-100, -60}, {0, 40}}, INT64_MAX - 50, -1, -1, E_FAIL},
      {"the whole range apart",
       2,
       {{INT64_MIN, INT64_MIN}, {INT64_MAX, INT64_MAX}},
       INT64_MIN + 1,
       1,
       INT64_MAX},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_pool.setMaxSize(c.maxSize), S_OK);
    for (const Frame& frame : c.frames) ASSERT_EQ(add(frame.start, frame.stop), S_OK);
    const Request answer = request(c.t);
    EXPECT_EQ(answer.hr, c.hr);
    EXPECT_EQ(LoggedIndex(m_capture), c.index);
    if (c.hr == S_OK) {
      EXPECT_EQ(answer.pixels, pixelsOf(c.answeringStart));
    }
  }
}

// A frame spanning the whole range holds a request far from its start; the logged difference
// wraps as 64-bit numbers do.
TEST_F(PoolTest, MatchLineDifferenceWrapsForFarApartTimes) {
  ASSERT_EQ(add(INT64_MIN, INT64_MAX), S_OK);
  m_capture.clear();
  EXPECT_EQ(request(1).hr, S_OK);
  EXPECT_EQ(LoggedIndex(m_capture), 0);
  EXPECT_EQ(MessagesStartingWith(m_capture, "[ZNSShotBufferPool][_getBufferIndexByTime] buffer"),
            Lines{"[ZNSShotBufferPool][_getBufferIndexByTime] buffer match for time:1, index:0, diff = "
                  "-9223372036854775807, start:-9223372036854775808, end:9223372036854775807\n"});
}

TEST_F(PoolTest, ResetWithoutKeepBufferDropsEveryFrame) {
  ASSERT_EQ(m_pool.setMaxSize(2), S_OK);
  ASSERT_EQ(add(0, 40), S_OK);
  ASSERT_EQ(add(40, 80), S_OK);
  m_capture.clear();
  m_pool.reset(-1);
  EXPECT_EQ(m_capture.messages(), (Lines{"[ZNSShotBufferPool][reset]\n", "[ZNSShotBufferPool][clear]\n"}));
  EXPECT_TRUE(m_pool.isEmpty());
  // Still two positions, written from 0 again.
  ASSERT_EQ(add(80, 120), S_OK);
  ASSERT_EQ(add(120, 160), S_OK);
  EXPECT_EQ(AddLines(m_capture), (Lines{"[ZNSShotBufferPool][addBuffer] to index:0 (Max:2)\n",
                                        "[ZNSShotBufferPool][addBuffer] to index:1 (Max:2)\n"}));
}

// With the option on a reset keeps the frames' bytes: none is found by time, but the frame last
// written stays the fallback until newer frames arrive.
TEST_F(PoolTest, ResetWithKeepBufferRetainsTheLastFrameAsFallback) {
  m_pool.setKeepBuffer(TRUE);
  ASSERT_EQ(m_pool.setMaxSize(3), S_OK);
  for (REFERENCE_TIME start : {0, 40}) ASSERT_EQ(add(start, start + 40), S_OK);
  m_capture.clear();
  m_pool.reset(-1);
  EXPECT_EQ(m_capture.messages(), Lines{"[ZNSShotBufferPool][reset]\n"});
  EXPECT_TRUE(m_pool.isEmpty());

  ASSERT_EQ(add(200, 240), S_OK);  // written at position 0 again
  Request answer = request(0);
  EXPECT_EQ(LoggedIndex(m_capture), 0) << "answered from the new frame, not from retained [0, 40)";
  EXPECT_EQ(answer.pixels, pixelsOf(200));
  answer = request(10000);
  EXPECT_EQ(LoggedIndex(m_capture), 0) << "the fallback names the newest frame";
  EXPECT_EQ(answer.pixels, pixelsOf(200));
  // Retained [40, 80) at position 1 is not found by time.
  answer = request(50);
  EXPECT_EQ(LoggedIndex(m_capture), 0);
  EXPECT_EQ(answer.pixels, pixelsOf(200));
}

TEST_F(PoolTest, KeepBufferSwitchedOnAfterAClearingResetFindsNothing) {
  ASSERT_EQ(add(0, 40), S_OK);
  m_pool.reset(-1);  // the option is off: the frame is gone, the last position still says 0
  m_pool.setKeepBuffer(TRUE);
  m_pool.signalBufferReady();  // lets the request past its wait at once
  m_capture.clear();
  EXPECT_EQ(request(100).hr, E_FAIL);
  EXPECT_EQ(
      MessagesStartingWith(m_capture, "[ZNSShotBufferPool][_getBufferIndexByTime] no"),
      Lines{
          "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer available!!, keep buffer:1, last Index:0\n"});
}

TEST_F(PoolTest, SetMaxSizeWithKeepBufferGrowsAndCutsAtTheEnd) {
  m_pool.setKeepBuffer(TRUE);
  ASSERT_EQ(m_pool.setMaxSize(2), S_OK);
  for (REFERENCE_TIME start : {0, 40}) ASSERT_EQ(add(start, start + 40), S_OK);

  // Growing keeps both frames retained; the fallback is still position 1.
  ASSERT_EQ(m_pool.setMaxSize(4), S_OK);
  ASSERT_EQ(add(300, 340), S_OK);
  EXPECT_EQ(AddLines(m_capture).back(), "[ZNSShotBufferPool][addBuffer] to index:0 (Max:4)\n");
  m_pool.reset(-1);
  m_pool.signalBufferReady();
  Request answer = request(1000);
  EXPECT_EQ(LoggedIndex(m_capture), 0);
  EXPECT_EQ(answer.pixels, pixelsOf(300));

  // Cutting the ring forgets the last position.
  ASSERT_EQ(m_pool.setMaxSize(1), S_OK);
  m_pool.signalBufferReady();
  m_capture.clear();
  EXPECT_EQ(request(1000).hr, E_FAIL);
  EXPECT_EQ(MessagesStartingWith(m_capture, "[ZNSShotBufferPool][_getBufferIndexByTime] no"),
            Lines{"[ZNSShotBufferPool][_getBufferIndexByTime] no buffer available!!, keep buffer:1, last "
                  "Index:-1\n"});
}

// Setting the size the ring already has still rebuilds it: with the option off the frames are
// gone, with it on they are retained as the fallback only.
TEST_F(PoolTest, SetMaxSizeRebuildsEvenAtTheSameSize) {
  struct Case {
    BOOL keepBuffer;
    HRESULT hr;
    int index;
  };
  for (const Case& c : {Case{FALSE, E_FAIL, -1}, Case{TRUE, S_OK, 1}}) {
    SCOPED_TRACE(c.keepBuffer);
    ZNSShotBufferPool sized;
    sized.setKeepBuffer(c.keepBuffer);
    ASSERT_EQ(sized.setMaxSize(2), S_OK);
    for (REFERENCE_TIME start : {0, 40}) {
      FrameSample sample(UniformFrame(kFrameWidth, kFrameHeight, GreyOf(start)), start, start + 40);
      ASSERT_EQ(sized.addBuffer(sample.get(), 0), S_OK);
    }
    ASSERT_EQ(sized.setMaxSize(2), S_OK);
    EXPECT_TRUE(sized.isEmpty());
    sized.signalBufferReady();
    m_capture.clear();
    const Request answer = RequestFrom(sized, 0);
    EXPECT_EQ(answer.hr, c.hr);
    EXPECT_EQ(LoggedIndex(m_capture), c.index);
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(answer.pixels, pixelsOf(40));
    }
  }
}

// Zero or a negative size leaves the ring without buffers: nothing can be stored, the sample is
// still let through (S_FALSE), and no position outside the ring is touched.
TEST_F(PoolTest, SizeZeroOrBelowLeavesNoBuffers) {
  for (int size : {0, -3}) {
    SCOPED_TRACE(size);
    m_capture.clear();
    EXPECT_EQ(m_pool.setMaxSize(size), S_OK);
    EXPECT_EQ(m_capture.messages().front(),
              "[ZNSShotBufferPool][setMaxSize] : " + std::to_string(size) + "\n");
    EXPECT_TRUE(m_pool.isEmpty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(add(0, 40), S_FALSE);
    EXPECT_EQ(AddLines(m_capture),
              Lines(3, "[ZNSShotBufferPool][addBuffer] to index:0 (Max:" + std::to_string(size) + ")\n"));
    EXPECT_TRUE(m_pool.isEmpty());
    // The adds set the event, so the request does not wait.
    EXPECT_EQ(request(0).hr, E_FAIL);
  }
  ASSERT_EQ(m_pool.setMaxSize(2), S_OK);
  ASSERT_EQ(add(0, 40), S_OK);
  request(0);
  EXPECT_EQ(LoggedIndex(m_capture), 0);
}

// A position whose buffer cannot be made fails its own store only: the ring goes on at the next
// position and makes the buffer when a frame comes round to it again.
TEST_F(PoolTest, PositionWhoseBufferCannotBeMadeFailsOnlyItsStore) {
  ASSERT_EQ(m_pool.setMaxSize(3), S_OK);
  {
    g_bDumpMsg = FALSE;  // no captured text may take the allocation meant to fail
    ScopedAllocationFailure failure(sizeof(ZNSShotBuffer));
    EXPECT_EQ(add(0, 40), E_OUTOFMEMORY);
    EXPECT_TRUE(failure.triggered());
    g_bDumpMsg = TRUE;
  }
  for (REFERENCE_TIME start : {40, 80}) ASSERT_EQ(add(start, start + 40), S_OK);
  const Request nearest = request(0);
  EXPECT_EQ(LoggedIndex(m_capture), 1);
  EXPECT_EQ(nearest.pixels, pixelsOf(40));
  ASSERT_EQ(add(120, 160), S_OK);
  EXPECT_EQ(AddLines(m_capture).back(), "[ZNSShotBufferPool][addBuffer] to index:0 (Max:3)\n");
  EXPECT_EQ(request(130).pixels, pixelsOf(120));
}

// Any size is set at once: nothing is taken per position until frames arrive, and then only as
// much as the frames kept need.
TEST_F(PoolTest, HugeSizeTakesMemoryOnlyForTheFramesKept) {
  g_bDumpMsg = FALSE;  // the captured log would be counted too
  constexpr int kFrames = 20;
  for (int size : {1000000, 1000000000}) {
    SCOPED_TRACE(size);
    ZNSShotBufferPool sized;
    {
      ScopedAllocationTally tally;
      ASSERT_EQ(sized.setMaxSize(size), S_OK);
      EXPECT_LT(tally.bytes(), 1024u);
    }
    {
      ScopedAllocationTally tally;
      for (int frame = 0; frame < kFrames; ++frame) {
        FrameSample sample(UniformFrame(kFrameWidth, kFrameHeight, GreyOf(frame * 40)), frame * 40,
                           frame * 40 + 40);
        ASSERT_EQ(sized.addBuffer(sample.get(), 0), S_OK);
      }
      EXPECT_LT(tally.bytes(), kFrames * (sizeof(ZNSShotBuffer) + 256));
    }
    for (int frame = 0; frame < kFrames; ++frame) {
      std::vector<BYTE> pixels(kFrameWidth * kFrameHeight * 4, 0xCD);
      const BITMAPINFOHEADER format = FrameFormat(kFrameWidth, kFrameHeight);
      ASSERT_EQ(sized.copyBufferToARGB(frame * 40 + 20, pixels.data(), &format), S_OK);
      EXPECT_EQ(pixels, pixelsOf(frame * 40)) << frame;
    }
  }
}

// A buffer whose storage could not be replaced holds no frame: the lookup passes over it and the
// keep-buffer fallback does not name it.
TEST_F(PoolTest, BufferThatLostItsFrameIsNeverConverted) {
  m_pool.setKeepBuffer(TRUE);
  ASSERT_EQ(m_pool.setMaxSize(1), S_OK);
  ASSERT_EQ(add(0, 40), S_OK);
  FrameSample larger(UniformFrame(8, 1, 235), 40, 80);
  {
    ScopedAllocationFailure failure(16);
    EXPECT_EQ(m_pool.addBuffer(larger.get(), 0), E_OUTOFMEMORY);
    ASSERT_TRUE(failure.triggered());
  }
  EXPECT_TRUE(m_pool.isEmpty());
  m_pool.signalBufferReady();
  m_capture.clear();
  const Request answer = request(0);
  EXPECT_EQ(answer.hr, E_FAIL);
  EXPECT_EQ(answer.pixels, std::vector<BYTE>(8, 0xCD));
  EXPECT_EQ(
      MessagesStartingWith(m_capture, "[ZNSShotBufferPool][_getBufferIndexByTime] no"),
      Lines{
          "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer available!!, keep buffer:1, last Index:0\n"});
}

}  // namespace
