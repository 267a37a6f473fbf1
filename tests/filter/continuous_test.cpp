// continuous_test.cpp: continuous series: catch times against the stream, the end notice, set-time
// functions, counts that never end, aborts (from inside a callback too) and the bound per sample.
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

#include "filter_graph.h"
#include "log/dump_message.h"
#include "support/expected_picture.h"

namespace znsshot::test {
namespace {

// Drives continuous series through a connected graph by pushing numbered YUY2 frames by hand. A
// test starts a series, pushes samples and then compares what RecordCall gathered in g_calls with
// the frames and catch times it expects. Frame content depends on the index, so matching pixels
// show which sample a picture came from. The callbacks are plain functions and report through
// globals, which SetUp clears before each test.
constexpr LONG kWidth = 16;
constexpr LONG kHeight = 8;
constexpr LONG kPictureWidth = 8;
constexpr LONG kPictureHeight = 4;

struct Call {
  // False when the callback received a null bitmap, whether for a failed picture or for the end
  // notice; pixels is then empty.
  bool picture;
  REFERENCE_TIME catchTime;
  std::vector<BYTE> pixels;
  DWORD context;
};

std::mutex g_callsLock;
std::vector<Call> g_calls;
std::vector<REFERENCE_TIME> g_setTimeCalls;
IZNSShot4* g_abortFrom = nullptr;  // aborted by the first picture callback when set

// Copies the pixels during the call, so the later comparison does not depend on how long the
// bitmap's memory lives.
void RecordCall(BITMAP* bitmap, REFERENCE_TIME catchTime, DWORD context) {
  Call call{bitmap != nullptr, catchTime, {}, context};
  if (bitmap) {
    EXPECT_EQ(bitmap->bmWidth, kPictureWidth);
    EXPECT_EQ(bitmap->bmHeight, kPictureHeight);
    const BYTE* bits = static_cast<const BYTE*>(bitmap->bmBits);
    call.pixels.assign(bits, bits + bitmap->bmWidthBytes * bitmap->bmHeight);
  }
  {
    std::lock_guard<std::mutex> lock(g_callsLock);
    g_calls.push_back(std::move(call));
  }
  // Runs after the call is recorded and with the lock released, so the aborting picture is still
  // counted and the abort never runs under g_callsLock.
  if (bitmap && g_abortFrom) g_abortFrom->AbortSnapShotContinue();
}

// Gets the catch time just served and writes the next one through the pointer: 0 gives 3000, 3000
// gives 6000.
void EveryThreeThousand(REFERENCE_TIME catchTime, REFERENCE_TIME* next, DWORD context) {
  g_setTimeCalls.push_back(catchTime);
  *next = catchTime + 3000;
}

class ContinuousTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_setTimeCalls.clear();
    g_abortFrom = nullptr;
    m_graph.Start(Yuy2Type(kWidth, kHeight));
    ASSERT_EQ(series()->SetSnapShotKeepBuffer(TRUE), S_OK);
  }
  // Each call queries again; the graph keeps the reference and releases it in its destructor, so
  // tests must not release the pointer.
  IZNSShot4* series() { return m_graph.As<IZNSShot4>(IID_IZNSShot3); }
  std::vector<BYTE> Frame(int index) { return Yuy2Frame(kWidth, kHeight, 100 + index); }
  std::vector<BYTE> PictureOf(int index) {
    return ExpectedPicture(Frame(index), kWidth, kHeight, kPictureWidth, kPictureHeight, 3);
  }
  // Samples index first..last, each [index * duration, (index + 1) * duration).
  void Push(int first, int last, REFERENCE_TIME duration = 1000) {
    for (int i = first; i <= last; ++i)
      ASSERT_EQ(m_graph.source()->Push(Frame(i), i * duration, (i + 1) * duration), S_OK);
  }
  // The context is fixed at 7, which ExpectPictures looks for in each recorded picture.
  HRESULT Start(REFERENCE_TIME start, LONG count, REFERENCE_TIME interval) {
    return series()->SnapShotContinue(RecordCall, start, count, interval, 7, kPictureWidth, kPictureHeight);
  }
  // Checks only the leading calls. Further ones, such as the end notice, are left to the test,
  // which is why most tests also compare the exact size.
  void ExpectPictures(const std::vector<std::pair<int, REFERENCE_TIME>>& frameAndTime) {
    ASSERT_GE(g_calls.size(), frameAndTime.size());
    for (size_t i = 0; i < frameAndTime.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(g_calls[i].picture);
      EXPECT_EQ(g_calls[i].catchTime, frameAndTime[i].second);
      EXPECT_EQ(g_calls[i].pixels, PictureOf(frameAndTime[i].first));
      EXPECT_EQ(g_calls[i].context, 7u);
    }
  }
  FilterGraph m_graph;
};

// Samples 0 and 1 end before the start time. Samples 2, 3 and 4 give the pictures, then the notice
// repeats the last catch time, 4000. Samples 5 to 7 add no call.
TEST_F(ContinuousTest, SeriesOfThreeEndsWithANullNoticeAndGoesIdle) {
  ASSERT_EQ(Start(2000, 3, 1000), S_OK);
  Push(0, 7);
  ASSERT_EQ(g_calls.size(), 4u);
  ExpectPictures({{2, 2000}, {3, 3000}, {4, 4000}});
  EXPECT_FALSE(g_calls[3].picture);
  EXPECT_EQ(g_calls[3].catchTime, 4000);
}

// The stream already stands at 10000 when the series starts at 0. Catch times 0 and 100 are both
// overdue, yet samples 10 and 11 serve one each; the third picture is still owed, so there is no
// end notice.
TEST_F(ContinuousTest, StartBehindTheStreamTakesOnePicturePerSample) {
  Push(0, 9);
  ASSERT_EQ(Start(0, 3, 100), S_OK);
  Push(10, 11);
  ASSERT_EQ(g_calls.size(), 2u);
  ExpectPictures({{10, 0}, {11, 100}});
}

// Sample 0 covers 0 up to but not including 1000, so it serves 0, 250, 500 and 750, while 1000
// falls to sample 1. Six pictures and the notice make seven calls.
TEST_F(ContinuousTest, IntervalShorterThanAFrameRepeatsTheFrame) {
  ASSERT_EQ(Start(0, 6, 250), S_OK);
  Push(0, 1);
  ASSERT_EQ(g_calls.size(), 7u);
  ExpectPictures({{0, 0}, {0, 250}, {0, 500}, {0, 750}, {1, 1000}, {1, 1250}});
  EXPECT_FALSE(g_calls[6].picture);
}

TEST_F(ContinuousTest, SetTimeFunctionChoosesEachNextCatch) {
  ASSERT_EQ(series()->SnapShotContinueWithSetTime(RecordCall, EveryThreeThousand, 0, 3, 7, kPictureWidth,
                                                  kPictureHeight),
            S_OK);
  Push(0, 8);
  ASSERT_EQ(g_calls.size(), 4u);
  ExpectPictures({{0, 0}, {3, 3000}, {6, 6000}});
  // Two calls for three pictures: no next time is asked for after the last one.
  EXPECT_EQ(g_setTimeCalls, (std::vector<REFERENCE_TIME>{0, 3000}));
}

TEST_F(ContinuousTest, CountOfZeroRunsUntilAborted) {
  for (LONG count : std::initializer_list<LONG>{0, -1, std::numeric_limits<LONG>::min()}) {
    SCOPED_TRACE(count);
    // The rounds share one fixture and push times from 0 again, so the calls of the round before
    // must go.
    g_calls.clear();
    ASSERT_EQ(Start(0, count, 1000), S_OK);
    Push(0, 4);
    ASSERT_EQ(series()->AbortSnapShotContinue(), S_OK);
    Push(5, 6);
    // Five pictures and nothing more: the abort sends no null notice, and samples 5 and 6 arrive
    // after the series has ended.
    EXPECT_EQ(g_calls.size(), 5u);
    ExpectPictures({{0, 0}, {1, 1000}, {2, 2000}, {3, 3000}, {4, 4000}});
  }
}

TEST_F(ContinuousTest, NegativeIntervalTakesOnePicturePerSample) {
  constexpr REFERENCE_TIME kLowest = std::numeric_limits<REFERENCE_TIME>::min();
  struct Case {
    REFERENCE_TIME interval;
    std::vector<std::pair<int, REFERENCE_TIME>> pictures;
  };
  // The catch time steps by 64-bit addition, which wraps at the end of the range.
  for (const Case& c :
       {Case{-1000, {{0, 0}, {1, -1000}, {2, -2000}}}, Case{kLowest, {{0, 0}, {1, kLowest}, {2, 0}}}}) {
    SCOPED_TRACE(c.interval);
    g_calls.clear();
    ASSERT_EQ(Start(0, 0, c.interval), S_OK);
    Push(0, 2);
    ASSERT_EQ(series()->AbortSnapShotContinue(), S_OK);
    EXPECT_EQ(g_calls.size(), 3u);
    ExpectPictures(c.pictures);
  }
}

TEST_F(ContinuousTest, AbortFromInsideTheCallbackEndsTheSeriesAtOnce) {
  g_abortFrom = series();
  // Without the abort, sample 0 alone would serve 0, 250 and 500 and bring the notice. One
  // recorded call shows that both the remaining catches and the notice are dropped.
  ASSERT_EQ(Start(0, 3, 250), S_OK);
  Push(0, 2);
  g_abortFrom = nullptr;
  ASSERT_EQ(g_calls.size(), 1u);
  ExpectPictures({{0, 0}});
}

TEST_F(ContinuousTest, CatchTimesThatStayInsideOneSampleAreBounded) {
  ASSERT_EQ(Start(0, 5, 0), S_OK);
  Push(0, 0);
  ASSERT_EQ(g_calls.size(), 6u);  // a positive count ends as usual
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g_calls[i].catchTime, 0);
  g_calls.clear();
  // A count that never ends and a catch time that never leaves the sample: the sample still goes on.
  ASSERT_EQ(Start(1000, 0, 0), S_OK);
  Push(1, 1);
  ASSERT_EQ(series()->AbortSnapShotContinue(), S_OK);
  // An interval of 0 keeps the catch time at 1000, inside sample 1, so only the per-sample limit
  // stops the catches.
  EXPECT_EQ(g_calls.size(), static_cast<size_t>(ZNSShot::kMaxCatchesPerSample));
  EXPECT_EQ(m_graph.sink()->Pin()->Samples().size(), 2u);
}

TEST_F(ContinuousTest, NullCallbackFailsAndTheNextSampleSwitchesTheFlagOff) {
  DebugCapture capture;
  g_bDumpMsg = TRUE;
  EXPECT_EQ(series()->SnapShotContinue(nullptr, 0, 3, 1000, 0, kPictureWidth, kPictureHeight), E_FAIL);
  EXPECT_EQ(
      series()->SnapShotContinueWithSetTime(RecordCall, nullptr, 0, 3, 0, kPictureWidth, kPictureHeight),
      E_FAIL);
  Push(0, 1);
  // Switched off ahead of the assertions, because a failing ASSERT leaves the test and the flag is
  // global.
  g_bDumpMsg = FALSE;
  const std::string text = capture.text();
  const std::string line = "[VIduz] m_pfnCallbackFunction is NULL \n";
  const size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos);
  // Two refused starts followed by two samples leave exactly one line.
  EXPECT_EQ(text.find(line, first + 1), std::string::npos);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ContinuousTest, NullCallbackLeavesARunningSeriesGoing) {
  ASSERT_EQ(Start(0, 0, 1000), S_OK);
  Push(0, 0);
  EXPECT_EQ(series()->SnapShotContinue(nullptr, 0, 3, 1000, 0, kPictureWidth, kPictureHeight), E_FAIL);
  Push(1, 1);
  ASSERT_EQ(series()->AbortSnapShotContinue(), S_OK);
  // The refused call carried context 0; the 7 checked here shows that the running series kept its
  // own settings.
  ExpectPictures({{0, 0}, {1, 1000}});
  EXPECT_EQ(series()->AbortSnapShotContinue(), S_OK);  // idle: nothing changes
}

TEST_F(ContinuousTest, PoolModeSeriesCapturesForItself) {
  IZNSShot4* pool = m_graph.As<IZNSShot4>(IID_IZNSShot4);
  // SetUp switched the buffer on through IID_IZNSShot3; it is switched off and on again here
  // through IID_IZNSShot4.
  ASSERT_EQ(pool->SetSnapShotKeepBuffer(FALSE), S_OK);
  ASSERT_EQ(pool->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(Start(1000, 2, 1000), S_OK);
  Push(0, 3);
  ASSERT_EQ(g_calls.size(), 3u);
  ExpectPictures({{1, 1000}, {2, 2000}});
}

TEST_F(ContinuousTest, PicturesThatCannotBeMadeAreReportedAsNull) {
  // A negative size is refused by the picture request; the series counts the catch and goes on.
  ASSERT_EQ(series()->SnapShotContinue(RecordCall, 0, 2, 1000, 7, -kPictureWidth, kPictureHeight), S_OK);
  Push(0, 2);
  ASSERT_EQ(g_calls.size(), 3u);
  for (const Call& call : g_calls) EXPECT_FALSE(call.picture);
  EXPECT_EQ(g_calls[1].catchTime, 1000);
  // The end notice, which repeats the time of the second failed catch. A null bitmap alone does
  // not tell the two apart.
  EXPECT_EQ(g_calls[2].catchTime, 1000);
}

TEST_F(ContinuousTest, WithoutKeepBufferEachPictureFailsAfterItsWait) {
  // The request waits for a sample that can only come after the firing step returns.
  ASSERT_EQ(series()->SetSnapShotKeepBuffer(FALSE), S_OK);
  ASSERT_EQ(Start(0, 1, 1000), S_OK);
  const DWORD begin = timeGetTime();
  Push(0, 0);
  EXPECT_GE(timeGetTime() - begin, 900u);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_FALSE(g_calls[0].picture);
  // The first null is the failed picture, the second the end notice of a series of one.
  EXPECT_FALSE(g_calls[1].picture);
}

}  // namespace
}  // namespace znsshot::test
