// pool_fixture.h: a frame buffer pool with the log captured, frames told apart by their grey, and
// requests that give back the picture, which tells the answering frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "history/znsshot_buffer_pool.h"
#include "log/dump_message.h"
#include "support/debug_capture.h"
#include "test_sample.h"

// Frames are 2 x 1 pixels; each frame's grey follows from its start time.
inline constexpr LONG kFrameWidth = 2;
inline constexpr LONG kFrameHeight = 1;

inline BYTE GreyOf(REFERENCE_TIME start) {
  return static_cast<BYTE>(16 + (start / 10) % 200);
}

struct Request {
  HRESULT hr;
  std::vector<BYTE> pixels;  // the destination after the call
};

class PoolTest : public ::testing::Test {
 protected:
  PoolTest() { g_bDumpMsg = TRUE; }
  ~PoolTest() override { g_bDumpMsg = FALSE; }

  HRESULT add(REFERENCE_TIME start, REFERENCE_TIME stop) {
    FrameSample sample(UniformFrame(kFrameWidth, kFrameHeight, GreyOf(start)), start, stop);
    return m_pool.addBuffer(sample.get(), 0);
  }

  // The pixels a request must give when the frame that starts at `start` answers it.
  static std::vector<BYTE> pixelsOf(REFERENCE_TIME start) {
    return ConvertedPixels(UniformFrame(kFrameWidth, kFrameHeight, GreyOf(start)), kFrameWidth, kFrameHeight);
  }

  Request request(REFERENCE_TIME t) { return RequestFrom(m_pool, t); }

  static Request RequestFrom(ZNSShotBufferPool& pool, REFERENCE_TIME t) {
    std::vector<BYTE> pixels(kFrameWidth * kFrameHeight * 4, 0xCD);
    const BITMAPINFOHEADER format = FrameFormat(kFrameWidth, kFrameHeight);
    const HRESULT hr = pool.copyBufferToARGB(t, pixels.data(), &format);
    return {hr, pixels};
  }

  DebugCapture m_capture;
  ZNSShotBufferPool m_pool;
};
