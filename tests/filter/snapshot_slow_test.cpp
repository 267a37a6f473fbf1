// snapshot_slow_test.cpp: the timed request that sits out its whole wait for a near frame.
#include <gtest/gtest.h>

#include "filter_graph.h"
#include "support/expected_picture.h"

namespace znsshot::test {
namespace {

// Measures the long waits of requests that no sample comes to end, so these tests take real time.
// Here the kept frame is stamped 0 and the request asks for 100000000, 10 seconds later in 100 ns
// units; after about five seconds the far frame is accepted.
TEST(SnapShotSlowTest, FarRequestTimeWaitsFiveSecondsThenTakesTheKeptFrame) {
  FilterGraph graph;
  graph.Start(Yuy2Type(16, 8));
  IZNSShot4* shot = graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  const std::vector<BYTE> frame = Yuy2Frame(16, 8, 11);
  ASSERT_EQ(graph.source()->Push(frame, 0, 1000), S_OK);
  std::vector<BYTE> pixels(16 * 8 * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  const DWORD begin = timeGetTime();
  ASSERT_EQ(shot->SnapShot2(&bitmap, 16, 8, 100000000), S_OK);
  EXPECT_GE(timeGetTime() - begin, 4900u);
  EXPECT_EQ(pixels, ExpectedPicture(frame, 16, 8, 16, 8, 3));
}

}  // namespace
}  // namespace znsshot::test

namespace znsshot::test {
namespace {

// The history wait is longer, at least 29 seconds, and there is no kept frame to fall back on, so
// it ends in E_FAIL.
TEST(HistorySlowTest, WithoutAnyFrameSnapShot4SitsOutTheHistoryWait) {
  FilterGraph graph;
  graph.Start(Yuy2Type(16, 8));
  IZNSShot4* pool = graph.As<IZNSShot4>(IID_IZNSShot4);
  std::vector<BYTE> pixels(16 * 8 * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  const DWORD begin = timeGetTime();
  EXPECT_EQ(pool->SnapShot4(&bitmap, 16, 8, 0), E_FAIL);
  EXPECT_GE(timeGetTime() - begin, 29000u);
}

}  // namespace
}  // namespace znsshot::test
