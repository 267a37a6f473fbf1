// reference_clock_test.cpp: the graph's reference clock keeps time and signals its advises when due.
#include <gtest/gtest.h>

#include "host/graph/reference_clock.h"

namespace znsshot::test {
namespace {

using graph::ReferenceClock;

// REFERENCE_TIME counts units of 100 ns, so 10000 of them make a millisecond and 30 * kMs is
// 300000.
constexpr REFERENCE_TIME kMs = 10000;
// In plain milliseconds, as the wait functions take it. It is only an upper limit that turns a
// missing signal into a failure instead of a hang.
constexpr DWORD kWaitMs = 5000;

class ReferenceClockTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ReferenceClock::Create(&m_clock), S_OK); }
  // Release returns the count that is left, so 0 shows that no reference to the clock remains.
  void TearDown() override { EXPECT_EQ(m_clock->Release(), 0u); }

  REFERENCE_TIME Now() {
    REFERENCE_TIME now = 0;
    EXPECT_EQ(m_clock->GetTime(&now), S_OK);
    return now;
  }

  ReferenceClock* m_clock = nullptr;
};

TEST_F(ReferenceClockTest, TimeNeverGoesBack) {
  REFERENCE_TIME last = Now();
  EXPECT_GT(last, 0);
  for (int i = 0; i < 10000; ++i) {
    REFERENCE_TIME now = Now();
    // Equal readings are allowed, since two calls can fall within one step of the clock.
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST_F(ReferenceClockTest, AdviseTimeSetsTheEventNoEarlierThanDue) {
  // The event resets itself when a wait succeeds, so the second case starts with it unset.
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  struct Case {
    const char* name;
    // Added to the base time; a negative offset gives a due time that has already passed, which
    // must still signal.
    REFERENCE_TIME fromNow;
  } cases[] = {{"due later", 30 * kMs}, {"already due", -5 * kMs}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const REFERENCE_TIME base = Now();
    DWORD_PTR cookie = 0;
    ASSERT_EQ(m_clock->AdviseTime(base, c.fromNow, HEVENT(event), &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    ASSERT_EQ(WaitForSingleObject(event, kWaitMs), WAIT_OBJECT_0);
    EXPECT_GE(Now(), base + c.fromNow);
    // A one-shot advise is gone once signalled.
    EXPECT_EQ(m_clock->Unadvise(cookie), S_FALSE);
  }
  CloseHandle(event);
}

#ifdef _WIN32  // the POSIX platform layer has no semaphores
TEST_F(ReferenceClockTest, AdvisePeriodicReleasesEachPeriodUntilUnadvised) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 100, nullptr);
  ASSERT_NE(semaphore, nullptr);
  constexpr REFERENCE_TIME kPeriod = 10 * kMs;
  const REFERENCE_TIME start = Now();
  DWORD_PTR cookie = 0;
  ASSERT_EQ(m_clock->AdvisePeriodic(start, kPeriod, HSEMAPHORE(semaphore), &cookie), S_OK);
  for (int release = 0; release < 3; ++release) {
    ASSERT_EQ(WaitForSingleObject(semaphore, kWaitMs), WAIT_OBJECT_0) << "release " << release;
  }
  // The first release is due at start itself, the next ones at 10 and 20 ms, so the third cannot
  // come before start + 2 * kPeriod.
  EXPECT_GE(Now(), start + 2 * kPeriod);
  // Unlike a one-shot advise, a periodic one is still there after signalling, hence S_OK.
  EXPECT_EQ(m_clock->Unadvise(cookie), S_OK);
  // Drain what came in meanwhile; after the unadvise, three more periods pass without a release.
  while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0) {
  }
  // The timeout converts back to milliseconds: 3 * 100000 / 10000 = 30.
  EXPECT_EQ(WaitForSingleObject(semaphore, DWORD(3 * kPeriod / kMs)), DWORD(WAIT_TIMEOUT));
  CloseHandle(semaphore);
}
#endif

TEST_F(ReferenceClockTest, RefusesMissingArguments) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DWORD_PTR cookie = 0;
  EXPECT_EQ(m_clock->GetTime(nullptr), E_POINTER);
  EXPECT_EQ(m_clock->AdviseTime(Now(), 0, HEVENT(event), nullptr), E_POINTER);
  EXPECT_EQ(m_clock->AdviseTime(Now(), 0, 0, &cookie), E_INVALIDARG);
  // The event merely supplies a handle that is not zero, so the zero period is the only reason to
  // refuse.
  EXPECT_EQ(m_clock->AdvisePeriodic(Now(), 0, HSEMAPHORE(event), &cookie), E_INVALIDARG);
  EXPECT_EQ(m_clock->AdvisePeriodic(Now(), kMs, 0, &cookie), E_INVALIDARG);
  // No advise in this test succeeded, so the cookie is unknown; that gives S_FALSE, not an error.
  EXPECT_EQ(m_clock->Unadvise(12345), S_FALSE);
  CloseHandle(event);
}

}  // namespace
}  // namespace znsshot::test
