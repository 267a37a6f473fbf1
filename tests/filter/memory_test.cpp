// memory_test.cpp: capture buffers that cannot be replaced for lack of memory: the sample path's
// results, and what a later sample of the old or a new length finds.
#include <gtest/gtest.h>

#include <future>

#include "filter_graph.h"
#include "log/dump_message.h"
#include "support/allocation_hook.h"

namespace znsshot::test {
namespace {

constexpr LONG kWidth = 16;
constexpr LONG kHeight = 8;
constexpr LONG kFull = kWidth * kHeight * 2;
constexpr LONG kShort = 200;  // a length nothing else on the sample path allocates

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_graph.Start(Yuy2Type(kWidth, kHeight));
    m_graph.sink()->Pin()->m_recordSamples = false;
  }
  HRESULT Push(LONG length) {
    return m_graph.source()->Push(m_frame, SampleOptions{true, 0, 1000, nullptr, length});
  }
  HRESULT SnapShot() {
    std::vector<BYTE> pixels(kWidth * kHeight * 3);
    BITMAP bitmap = {};
    bitmap.bmBits = pixels.data();
    return m_graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, kWidth, kHeight);
  }
  FilterGraph m_graph;
  const std::vector<BYTE> m_frame = Yuy2Frame(kWidth, kHeight, 1);
};

TEST_F(MemoryTest, FailedKeepBufferReplacementLeavesNoFrameUntilAnotherLength) {
  ASSERT_EQ(m_graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(Push(kFull), S_OK);
  ASSERT_EQ(SnapShot(), S_OK);
  {
    ScopedAllocationFailure failure(kShort);
    EXPECT_EQ(Push(kShort), S_OK);  // the sample still passes on
    EXPECT_TRUE(failure.triggered());
  }
  EXPECT_EQ(SnapShot(), E_FAIL);  // the old frame is gone with its buffer
  ASSERT_EQ(Push(kFull), S_OK);   // the old length finds no buffer
  EXPECT_EQ(SnapShot(), E_FAIL);
  ASSERT_EQ(Push(kShort), S_OK);
  EXPECT_EQ(SnapShot(), S_OK);
  EXPECT_EQ(m_graph.sink()->Pin()->SampleCount(), 4);
}

TEST_F(MemoryTest, FailedRequestedCopyEndsTheSampleWithOutOfMemory) {
  DebugCapture capture;
  g_bDumpMsg = TRUE;
  auto request = std::async(std::launch::async, [this] { return SnapShot(); });
  ASSERT_TRUE(WaitForLog(capture, "[ZNSShot][SnapShot] m_SnapShotLock enter \n"));
  {
    ScopedAllocationFailure failure(kShort);
    EXPECT_EQ(Push(kShort), E_OUTOFMEMORY);
    EXPECT_TRUE(failure.triggered());
  }
  EXPECT_EQ(m_graph.sink()->Pin()->SampleCount(), 0);  // not delivered
  EXPECT_NE(capture.text().find("[VIduz] Out of memory \n"), std::string::npos);
  ASSERT_EQ(Push(kFull), S_OK);  // the request is still pending and takes this one
  EXPECT_EQ(request.get(), S_OK);
  g_bDumpMsg = FALSE;
}

// A catch whose picture memory cannot be had ends its sample as out of memory and leaves the series
// as it was: the next sample takes the picture.
TEST_F(MemoryTest, FailedSeriesPictureEndsTheSampleAndKeepsTheSeries) {
  constexpr LONG kPictureWidth = 7, kPictureHeight = 5;  // 105 bytes, allocated by nothing else
  static int pictures = 0;
  pictures = 0;
  auto callback = [](BITMAP* bitmap, REFERENCE_TIME, DWORD) { pictures += bitmap != nullptr; };
  IZNSShot4* shot = m_graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(shot->SnapShotContinue(callback, 0, 5, 1000, 0, kPictureWidth, kPictureHeight), S_OK);
  {
    ScopedAllocationFailure failure(size_t{kPictureWidth} * kPictureHeight * 3);
    EXPECT_EQ(Push(kFull), E_OUTOFMEMORY);
    EXPECT_TRUE(failure.triggered());
  }
  EXPECT_EQ(pictures, 0);
  EXPECT_EQ(m_graph.sink()->Pin()->SampleCount(), 0);
  ASSERT_EQ(Push(kFull), S_OK);
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(shot->AbortSnapShotContinue(), S_OK);
}

}  // namespace
}  // namespace znsshot::test
