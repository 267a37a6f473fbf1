// snapshot_test.cpp: single snapshot requests: pictures against an independent computation, the
// waits that end with a sample, and every failure result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <limits>

#include "filter_graph.h"
#include "log/dump_message.h"
#include "support/expected_picture.h"

namespace znsshot::test {
namespace {

// Exercises the single requests in classic mode against pictures computed separately from the same
// YUY2 frame. Most tests store a frame first through KeepFrame, so that a request can be answered
// without a sample arriving; the others push from the test's thread while the request waits on a
// second one. Elapsed time is checked where a right picture alone would not show whether a request
// waited, gave up or was answered at once.
constexpr LONG kWidth = 16;
constexpr LONG kHeight = 8;

// A bitmap record together with the memory it points to. Use it in place: the record of a copy
// would still point into the pixels of the original.
struct Picture {
  std::vector<BYTE> pixels;
  BITMAP bitmap = {};
  // Signs are dropped for the memory but kept in the record: 40 x -3 at 4 bytes allocates 480
  // bytes and leaves bmHeight at -3, which is how a test asks SnapShot3 for the other row order.
  Picture(LONG width, LONG height, int bytesPerPixel = 3)
      : pixels(static_cast<size_t>(std::abs(width)) * std::abs(height) * bytesPerPixel, 0xCD) {
    bitmap.bmBits = pixels.data();
    bitmap.bmWidth = width;
    bitmap.bmHeight = height;
    bitmap.bmWidthBytes = width * bytesPerPixel;
    bitmap.bmBitsPixel = static_cast<WORD>(bytesPerPixel * 8);
  }
};

class SnapShotTest : public ::testing::Test {
 protected:
  void SetUp() override { m_graph.Start(Yuy2Type(kWidth, kHeight)); }
  IZNSShot2* shot2() { return m_graph.As<IZNSShot2>(IID_IZNSShot2); }
  IZNSShot4* shot3() { return m_graph.As<IZNSShot4>(IID_IZNSShot3); }
  // Keep-buffer has to be on before the push, or the sample would pass by without being kept. The
  // frame covers start to start + 1000.
  void KeepFrame(const std::vector<BYTE>& frame, REFERENCE_TIME start = 0) {
    ASSERT_EQ(shot3()->SetSnapShotKeepBuffer(TRUE), S_OK);
    ASSERT_EQ(m_graph.source()->Push(frame, start, start + 1000), S_OK);
  }
  FilterGraph m_graph;
};

TEST_F(SnapShotTest, PicturesMatchTheSourceFrameAtItsSizeAndScaled) {
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 5);
  KeepFrame(frame);
  struct Size {
    LONG width, height;
  };
  // 2 and 1 rows: 4 source rows a picture row and more, where only the rows read are converted.
  for (Size size : {Size{kWidth, kHeight}, Size{6, 5}, Size{40, 3}, Size{4, 2}, Size{16, 1}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const std::vector<BYTE> expected = ExpectedPicture(frame, kWidth, kHeight, size.width, size.height, 3);
    Picture next(size.width, size.height);
    ASSERT_EQ(shot2()->SnapShot(&next.bitmap, size.width, size.height), S_OK);
    EXPECT_EQ(next.pixels, expected);
    EXPECT_EQ(next.bitmap.bmWidthBytes, size.width * 3);
    EXPECT_EQ(next.bitmap.bmBitsPixel, 24);
    EXPECT_EQ(next.bitmap.bmPlanes, 1);
    Picture timed(size.width, size.height);
    // Time 0 is the start of the kept frame, so the timed request needs no nearer sample and must
    // give the same picture as the plain one.
    ASSERT_EQ(shot3()->SnapShot2(&timed.bitmap, size.width, size.height, 0), S_OK);
    EXPECT_EQ(timed.pixels, expected);
  }
}

TEST_F(SnapShotTest, ThirtyTwoBitPictureIsScaledAndItsRowOrderFollowsTheHeightSign) {
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 6);
  KeepFrame(frame);
  struct Case {
    LONG width, height;
    Rows rows;
  };
  // The picture is scaled to the absolute height; the sign only chooses the order of the rows.
  for (Case c : {Case{kWidth, kHeight, Rows::kTopFirst}, Case{kWidth, -kHeight, Rows::kBottomFirst},
                 Case{6, 5, Rows::kTopFirst}, Case{40, -3, Rows::kBottomFirst}, Case{4, 2, Rows::kTopFirst},
                 Case{3, -1, Rows::kBottomFirst}, Case{5, -2, Rows::kBottomFirst}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Picture picture(c.width, c.height, 4);
    ASSERT_EQ(shot3()->SnapShot3(&picture.bitmap, 0), S_OK);
    EXPECT_EQ(picture.pixels,
              ExpectedPicture(frame, kWidth, kHeight, c.width, std::abs(c.height), 4, c.rows));
  }
}

TEST_F(SnapShotTest, CallbackGetsThePictureAtThePictureSize) {
  // Static because a lambda without captures is passed as the callback, and cleared by hand
  // because statics keep their values if the test is repeated in one process.
  static std::vector<BYTE> received;
  static int calls = 0;
  received.clear();
  calls = 0;
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 7);
  KeepFrame(frame);
  auto callback = [](BITMAP* bitmap, DWORD context) {
    ++calls;
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(context, 42u);
    const BYTE* bits = static_cast<const BYTE*>(bitmap->bmBits);
    // The bits are copied during the call, so the comparison afterwards does not depend on how
    // long the bitmap lives: 48 bytes a row x 8 rows = 384.
    received.assign(bits, bits + bitmap->bmWidthBytes * bitmap->bmHeight);
  };
  ASSERT_EQ(m_graph.As<IZNSShot>(IID_IZNSShot)->SnapShot(callback, 42), S_OK);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(received, ExpectedPicture(frame, kWidth, kHeight, kWidth, kHeight, 3));
}

TEST_F(SnapShotTest, WithoutKeepBufferTheRequestTakesTheNextSampleWithBytes) {
  DebugCapture capture;
  g_bDumpMsg = TRUE;
  Picture picture(kWidth, kHeight);
  auto request =
      std::async(std::launch::async, [&] { return shot2()->SnapShot(&picture.bitmap, kWidth, kHeight); });
  // Without keep-buffer, a sample pushed before the request is under way would pass by uncaptured,
  // so the push waits for this line.
  ASSERT_TRUE(WaitForLog(capture, "[ZNSShot][SnapShot] m_SnapShotLock enter \n"));
  // An empty sample is not captured: the request stays pending for the next one.
  ASSERT_EQ(m_graph.source()->Push(Yuy2Frame(kWidth, kHeight, 1), SampleOptions{true, 0, 1000, nullptr, 0}),
            S_OK);
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 8);
  ASSERT_EQ(m_graph.source()->Push(frame, 1000, 2000), S_OK);
  EXPECT_EQ(request.get(), S_OK);
  g_bDumpMsg = FALSE;
  EXPECT_EQ(picture.pixels, ExpectedPicture(frame, kWidth, kHeight, kWidth, kHeight, 3));
}

TEST_F(SnapShotTest, WithoutSamplesTheRequestGivesUpAfterTenSleeps) {
  Picture picture(kWidth, kHeight);
  const DWORD begin = timeGetTime();
  EXPECT_EQ(shot2()->SnapShot(&picture.bitmap, kWidth, kHeight), E_FAIL);
  // Only a lower bound: it shows that the request waited for samples before it failed.
  EXPECT_GE(timeGetTime() - begin, 900u);
  EXPECT_EQ(picture.pixels, std::vector<BYTE>(picture.pixels.size(), 0xCD));
  // The callback form reports the same failure with a null picture.
  static int nullCalls = 0;
  nullCalls = 0;
  // A null bitmap adds 1 and any other adds 100, so a total of exactly 1 means one call, with
  // null.
  auto callback = [](BITMAP* bitmap, DWORD) { nullCalls += bitmap == nullptr ? 1 : 100; };
  EXPECT_EQ(m_graph.As<IZNSShot>(IID_IZNSShot)->SnapShot(callback, 0), E_FAIL);
  EXPECT_EQ(nullCalls, 1);
}

TEST_F(SnapShotTest, KeptFrameShorterThanTheFormatLeavesItsMissingRowsBlack) {
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 9);
  ASSERT_EQ(shot3()->SetSnapShotKeepBuffer(TRUE), S_OK);
  // 16 x 2 x 8 / 2 = 128 bytes, the upper four of the frame's eight rows.
  const LONG halfFrame = kWidth * 2 * kHeight / 2;
  ASSERT_EQ(m_graph.source()->Push(frame, SampleOptions{true, 0, 1000, nullptr, halfFrame}), S_OK);

  // Bottom row first: the frame's lower half, which is missing, comes first in the picture.
  Picture picture(kWidth, kHeight);
  ASSERT_EQ(shot2()->SnapShot(&picture.bitmap, kWidth, kHeight), S_OK);
  std::vector<BYTE> expected = ExpectedPicture(frame, kWidth, kHeight, kWidth, kHeight, 3);
  // The first 192 of 384 bytes are the picture's first four rows, which stand for frame rows 7 to
  // 4, the ones that never arrived.
  std::fill(expected.begin(), expected.begin() + expected.size() / 2, 0);
  EXPECT_EQ(picture.pixels, expected);

  // A positive height keeps the converted order: the missing half comes last.
  Picture topFirst(kWidth, kHeight, 4);
  ASSERT_EQ(shot3()->SnapShot3(&topFirst.bitmap, 0), S_OK);
  expected = ExpectedPicture(frame, kWidth, kHeight, kWidth, kHeight, 4, Rows::kTopFirst);
  std::fill(expected.begin() + expected.size() / 2, expected.end(), 0);
  EXPECT_EQ(topFirst.pixels, expected);
}

// YUY2 carries pixels in pairs: of an odd width the whole pairs are converted and the last pixel
// of every row stays black, with nothing read or written outside the rows, in both modes.
TEST(SnapShotOddWidthTest, TheLastPixelOfEveryRowIsBlack) {
  constexpr LONG kOddWidth = 7;
  FilterGraph graph;
  graph.Start(Yuy2Type(kOddWidth, kHeight));
  // Made one pixel wider, 8, so that every row consists of whole pairs before it is cut.
  std::vector<BYTE> frame = Yuy2Frame(kOddWidth + 1, kHeight, 4);
  // The frame's own rows are kOddWidth x 2 bytes: a copy of the even frame with each row cut.
  std::vector<BYTE> odd;
  for (LONG row = 0; row < kHeight; ++row) {
    const auto begin = frame.begin() + row * (kOddWidth + 1) * 2;
    // Takes 14 of each row's 16 bytes: three whole pairs and the first half of the fourth.
    odd.insert(odd.end(), begin, begin + kOddWidth * 2);
  }
  IZNSShot4* shot3 = graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(shot3->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(graph.source()->Push(odd, 0, 1000), S_OK);
  Picture picture(kOddWidth, kHeight);
  ASSERT_EQ(graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&picture.bitmap, kOddWidth, kHeight), S_OK);
  for (LONG row = 0; row < kHeight; ++row) {
    // Picture row 0 is frame row 7, bytes 98 to 111 of the cut frame. A converter that assumed
    // rows of 16 bytes would drift further off with each row.
    SCOPED_TRACE(testing::Message() << "picture row " << row);
    // Picture row r is frame row kHeight - 1 - r, whose pairs start at its own offset.
    const std::vector<BYTE> sourceRow(odd.begin() + (kHeight - 1 - row) * kOddWidth * 2,
                                      odd.begin() + (kHeight - row) * kOddWidth * 2);
    // Keeps the 12 bytes of the three whole pairs; the half pair at the end has no full colour
    // information and is expected as three zero bytes.
    std::vector<BYTE> pairs(sourceRow.begin(), sourceRow.begin() + (kOddWidth - 1) * 2);
    std::vector<BYTE> expected = ExpectedPicture(pairs, kOddWidth - 1, 1, kOddWidth - 1, 1, 3);
    expected.insert(expected.end(), 3, BYTE{0});
    const std::vector<BYTE> actual(picture.pixels.begin() + row * kOddWidth * 3,
                                   picture.pixels.begin() + (row + 1) * kOddWidth * 3);
    EXPECT_EQ(actual, expected);
  }
  // Pool mode's picture of the same frame, through its own 32-bit frame, is the same.
  IZNSShot4* pool = graph.As<IZNSShot4>(IID_IZNSShot4);
  // Pushed again because the earlier sample came in classic mode, which puts nothing in the
  // history that SnapShot4 searches.
  ASSERT_EQ(graph.source()->Push(odd, 1000, 2000), S_OK);
  Picture pooled(kOddWidth, kHeight);
  ASSERT_EQ(pool->SnapShot4(&pooled.bitmap, kOddWidth, kHeight, 1000), S_OK);
  EXPECT_EQ(pooled.pixels, picture.pixels);
}

TEST_F(SnapShotTest, FailuresReturnTheirResultsAndWriteNothing) {
  Picture picture(kWidth, kHeight);
  Picture picture32(kWidth, kHeight, 4);
  Picture picture24(kWidth, kHeight, 3);
  Picture badStride(kWidth, kHeight, 4);
  // 68 bytes a row where 16 x 4 = 64 is required.
  badStride.bitmap.bmWidthBytes += 4;
  Picture negative32(-kWidth, kHeight, 4);
  // The row bytes are -64, which equals -16 x 4, so this record passes the stride rule and only
  // the sign of the width can reject it. Shrinking the vector does not move its memory, so bmBits
  // stays valid.
  negative32.pixels.resize(4);
  IZNSShot2* s2 = shot2();
  IZNSShot4* s3 = shot3();
  struct Case {
    const char* name;
    HRESULT expected;
    std::function<HRESULT()> call;
  };
  // The order matters: the first keep-buffer case turns keep-buffer on and the two after it rely
  // on that. No sample is pushed in this test, so they have no kept frame and must fail.
  const Case cases[] = {
      {"null bitmap", E_POINTER, [&] { return s2->SnapShot(nullptr, kWidth, kHeight); }},
      {"null bitmap, timed", E_POINTER, [&] { return s3->SnapShot2(nullptr, kWidth, kHeight, 0); }},
      {"null bitmap, 32-bit", E_POINTER, [&] { return s3->SnapShot3(nullptr, 0); }},
      {"width 0", E_FAIL, [&] { return s2->SnapShot(&picture.bitmap, 0, kHeight); }},
      {"height 0, timed", E_FAIL, [&] { return s3->SnapShot2(&picture.bitmap, kWidth, 0, 0); }},
      {"negative width", E_INVALIDARG, [&] { return s2->SnapShot(&picture.bitmap, -kWidth, kHeight); }},
      {"negative height, timed", E_INVALIDARG, [&] { return s3->SnapShot2(&picture.bitmap, kWidth, -1, 0); }},
      {"24-bit record", E_INVALIDARG, [&] { return s3->SnapShot3(&picture24.bitmap, 0); }},
      {"row bytes not width x 4", E_INVALIDARG, [&] { return s3->SnapShot3(&badStride.bitmap, 0); }},
      {"negative width, 32-bit", E_INVALIDARG, [&] { return s3->SnapShot3(&negative32.bitmap, 0); }},
      {"keep-buffer, no frame", E_FAIL,
       [&] {
         s3->SetSnapShotKeepBuffer(TRUE);
         return s2->SnapShot(&picture.bitmap, kWidth, kHeight);
       }},
      {"keep-buffer, no frame, timed", E_FAIL,
       [&] { return s3->SnapShot2(&picture.bitmap, kWidth, kHeight, 0); }},
      {"keep-buffer, no frame, 32-bit", E_FAIL, [&] { return s3->SnapShot3(&picture32.bitmap, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.expected);
  }
  // All three buffers must still hold their fill after every case has run.
  for (Picture* p : {&picture, &picture32, &picture24})
    EXPECT_EQ(p->pixels, std::vector<BYTE>(p->pixels.size(), 0xCD));
  EXPECT_EQ(m_graph.As<IZNSShot>(IID_IZNSShot)->SnapShot(nullptr, 0), E_FAIL);
  LONG width = 0;
  EXPECT_EQ(s2->GetVideoSize(&width, nullptr), E_FAIL);
}

TEST(SnapShotBeforeFormatTest, EveryRequestFailsAndTheCallbackGetsNull) {
  FilterGraph graph;
  static int nullCalls = 0;
  nullCalls = 0;
  auto callback = [](BITMAP* bitmap, DWORD) { nullCalls += bitmap == nullptr; };
  // Without a format the two forms differ: the callback form returns E_FAIL and still calls back
  // once with null, while the bitmap form returns E_POINTER.
  EXPECT_EQ(graph.As<IZNSShot>(IID_IZNSShot)->SnapShot(callback, 0), E_FAIL);
  EXPECT_EQ(nullCalls, 1);
  Picture picture(kWidth, kHeight);
  EXPECT_EQ(graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&picture.bitmap, kWidth, kHeight), E_POINTER);
  // Set to -1 so that the zeros below prove that GetVideoSize wrote both values.
  LONG width = -1, height = -1;
  EXPECT_EQ(graph.As<IZNSShot2>(IID_IZNSShot2)->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST_F(SnapShotTest, TimedRequestWithNegativeTimeTakesTheKeptFrameAtOnce) {
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 10);
  // The frame is stamped 50 seconds into the stream, far from any small time, so a quick answer
  // shows that -1 is not compared with it.
  KeepFrame(frame, 500000000);
  Picture picture(kWidth, kHeight);
  const DWORD begin = timeGetTime();
  ASSERT_EQ(shot3()->SnapShot2(&picture.bitmap, kWidth, kHeight, -1), S_OK);
  EXPECT_LT(timeGetTime() - begin, 500u);
  EXPECT_EQ(picture.pixels, ExpectedPicture(frame, kWidth, kHeight, kWidth, kHeight, 3));
}

TEST_F(SnapShotTest, TimedRequestWaitsForAFrameNearItsTime) {
  IZNSShot4* shot = shot3();
  const std::vector<BYTE> nearFrame = Yuy2Frame(kWidth, kHeight, 12);
  struct Case {
    REFERENCE_TIME keptSegmentStart;  // the far kept frame is stamped 0 in this segment
    REFERENCE_TIME requestTime;
  };
  // In the second case the distance between the two times is 2^63: far, though it overflows 64 bits.
  for (Case c : {Case{0, 100000000}, Case{std::numeric_limits<REFERENCE_TIME>::min() + 1000, 1000}}) {
    SCOPED_TRACE(c.keptSegmentStart);
    DebugCapture capture;
    g_bDumpMsg = TRUE;
    ASSERT_EQ(m_graph.source()->Pin()->DeliverNewSegment(c.keptSegmentStart, 0, 1.0), S_OK);
    KeepFrame(Yuy2Frame(kWidth, kHeight, 11));
    Picture picture(kWidth, kHeight);
    const DWORD begin = timeGetTime();
    auto request = std::async(
        std::launch::async, [&] { return shot->SnapShot2(&picture.bitmap, kWidth, kHeight, c.requestTime); });
    // Kept in a variable and checked later, so that even when the line is missing the near frame
    // is still pushed and the request can end.
    const bool waiting = WaitForLog(capture, "[ZNSShot][SnapShot2] Buffer time : ");
    // Takes the segment start back to 0 so that the near frame's stamp is the requested time
    // itself; in the second case the old segment would put it far away again.
    ASSERT_EQ(m_graph.source()->Pin()->DeliverNewSegment(0, 0, 1.0), S_OK);
    ASSERT_EQ(m_graph.source()->Push(nearFrame, c.requestTime, c.requestTime + 1000), S_OK);
    EXPECT_EQ(request.get(), S_OK);
    g_bDumpMsg = FALSE;
    EXPECT_TRUE(waiting);
    // Below the five seconds that a request for a far time waits, so it was the near frame that
    // ended the wait.
    EXPECT_LT(timeGetTime() - begin, 4000u);
    EXPECT_EQ(picture.pixels, ExpectedPicture(nearFrame, kWidth, kHeight, kWidth, kHeight, 3));
  }
}

}  // namespace
}  // namespace znsshot::test
