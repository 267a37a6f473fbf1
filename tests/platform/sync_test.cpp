// sync_test.cpp: critical sections, events, handles, interlocked operations and the last error.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

// Checks the Windows rules for waiting, locking and per-thread state by running short scenarios,
// many with real threads. Handles are held by owners that close them when a test ends. Where a
// thread has to reach a wait first, tests pause briefly, and where something must happen, they
// poll or wait with a generous limit, so a lost signal fails the test instead of hanging it.
// Results that threads leave in plain variables are read after the join, which makes them visible
// to the test.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// With manualReset false, a wait that succeeds also clears the event; with true, it stays set
// until ResetEvent. A failed creation is reported and gives an empty owner.
UniqueHandle MakeEvent(bool manualReset, bool initialState) {
  HANDLE event = CreateEventA(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE, nullptr);
  EXPECT_NE(event, nullptr);
  return UniqueHandle(event);
}

// Polls until the condition holds or five seconds pass.
template <class Condition>
bool Eventually(Condition condition) {
  // The steady clock does not jump when the system time is changed. The condition is tested before
  // the deadline, so it is tried at least once.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class CriticalSectionTest : public ::testing::Test {
 protected:
  CriticalSectionTest() { InitializeCriticalSection(&m_section); }
  ~CriticalSectionTest() override { DeleteCriticalSection(&m_section); }

  CRITICAL_SECTION m_section;
};

TEST_F(CriticalSectionTest, OtherThreadWaitsUntilOwnerLeavesAsOftenAsItEntered) {
  EnterCriticalSection(&m_section);
  EnterCriticalSection(&m_section);
  ASSERT_TRUE(TryEnterCriticalSection(&m_section));  // the owner re-enters without waiting

  std::atomic<int> otherTry{-1};
  std::atomic<bool> otherEntered{false};
  std::thread other([&] {
    otherTry = TryEnterCriticalSection(&m_section);
    EnterCriticalSection(&m_section);
    otherEntered = true;
    LeaveCriticalSection(&m_section);
  });
  ASSERT_TRUE(Eventually([&] { return otherTry != -1; }));
  EXPECT_EQ(otherTry, FALSE);

  LeaveCriticalSection(&m_section);
  LeaveCriticalSection(&m_section);
  Sleep(50);
  EXPECT_FALSE(otherEntered) << "entered while the owner still held one level";

  LeaveCriticalSection(&m_section);
  other.join();
  EXPECT_TRUE(otherEntered);
  EXPECT_TRUE(TryEnterCriticalSection(&m_section));
  LeaveCriticalSection(&m_section);
}

TEST_F(CriticalSectionTest, NestedEntriesExcludeOtherThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  int counter = 0;  // deliberately not atomic: only the section protects it
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        EnterCriticalSection(&m_section);
        EnterCriticalSection(&m_section);
        int seen = counter;
        LeaveCriticalSection(&m_section);
        counter = seen + 1;
        LeaveCriticalSection(&m_section);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
}

// Waits with no time allowed and steps that set (S) or reset (R) the event; each W is one wait and
// the letter of its expected result: O for WAIT_OBJECT_0, T for WAIT_TIMEOUT.
struct EventCase {
  const char* name;
  bool manualReset;
  bool initialState;
  const char* steps;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EventCase& c, std::ostream* out) {
  *out << c.name;
}

class EventStateTest : public ::testing::TestWithParam<EventCase> {};

// For "SOT" the event is set, the first wait takes the signal and the second finds none, so
// results is "OT", the same as the steps without S and R. A wait that ends in any other way adds
// '?', which matches no expected letter.
TEST_P(EventStateTest, WaitsWithoutWaitersSeeTheKeptState) {
  const EventCase& c = GetParam();
  UniqueHandle event = MakeEvent(c.manualReset, c.initialState);
  std::string results;
  for (const char* step = c.steps; *step != '\0'; ++step) {
    switch (*step) {
      case 'S':
        ASSERT_TRUE(SetEvent(event.get()));
        break;
      case 'R':
        ASSERT_TRUE(ResetEvent(event.get()));
        break;
      case 'O':
      case 'T': {
        DWORD result = WaitForSingleObject(event.get(), 0);
        results += result == WAIT_OBJECT_0 ? 'O' : result == WAIT_TIMEOUT ? 'T' : '?';
        break;
      }
    }
  }
  std::string expected;
  for (const char* step = c.steps; *step != '\0'; ++step) {
    if (*step == 'O' || *step == 'T') expected += *step;
  }
  EXPECT_EQ(results, expected) << c.steps;
}

// "SSOT" shows that an event holds one signal at most: two sets serve one wait. "SOOO" shows that
// waits do not use up a manual event, and "OORT" that a reset does.
INSTANTIATE_TEST_SUITE_P(Events, EventStateTest,
                         ::testing::Values(EventCase{"AutoStartsClear", false, false, "T"},
                                           EventCase{"AutoSetIsKeptForOneWait", false, false, "SOT"},
                                           EventCase{"AutoSetsDoNotAddUp", false, false, "SSOT"},
                                           EventCase{"AutoStartsSignalled", false, true, "OT"},
                                           EventCase{"AutoResetClearsKeptSet", false, false, "SRT"},
                                           EventCase{"ManualStaysSignalled", true, false, "SOOO"},
                                           EventCase{"ManualStartsSignalled", true, true, "OORT"},
                                           EventCase{"ManualResetThenSet", true, false, "SRTSO"}),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Events, AutoResetReleasesExactlyOneWaiterPerSet) {
  UniqueHandle event = MakeEvent(false, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  // The vector has its full size before the threads start, and each thread writes its own element.
  // WAIT_FAILED stays in place if a thread never stores a result.
  std::vector<DWORD> results(2, WAIT_FAILED);
  for (int i = 0; i < 2; ++i) {
    waiters.emplace_back([&, i] {
      results[i] = WaitForSingleObject(event.get(), 10000);
      ++released;
    });
  }
  Sleep(50);  // let both wait; a set made earlier is kept and releases one all the same
  ASSERT_TRUE(SetEvent(event.get()));
  ASSERT_TRUE(Eventually([&] { return released >= 1; }));
  // Gives the second waiter time to come out as well, if one set wrongly released both.
  Sleep(200);
  EXPECT_EQ(released, 1);

  ASSERT_TRUE(SetEvent(event.get()));
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(results[0], WAIT_OBJECT_0);
  EXPECT_EQ(results[1], WAIT_OBJECT_0);
  // The two sets were used up by the two waiters, so nothing may be left for a third wait.
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "the signal was taken by a waiter";
}

TEST(Events, ManualResetReleasesAllWaiters) {
  UniqueHandle event = MakeEvent(true, false);
  std::vector<std::thread> waiters;
  std::vector<DWORD> results(3, WAIT_FAILED);
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&, i] { results[i] = WaitForSingleObject(event.get(), 10000); });
  }
  // A thread that begins to wait after the set is still released, as a manual event stays
  // signalled. The pause makes it likely that the set meets threads already waiting.
  Sleep(50);
  ASSERT_TRUE(SetEvent(event.get()));
  for (std::thread& waiter : waiters) waiter.join();
  for (DWORD result : results) EXPECT_EQ(result, WAIT_OBJECT_0);
}

TEST(Events, TimedWaitEndsAfterItsTime) {
  UniqueHandle event = MakeEvent(false, false);
  const auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(event.get(), 200), static_cast<DWORD>(WAIT_TIMEOUT));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // The lower bound leaves 20 ms for coarse timers, and the wide upper one allows for a busy
  // machine.
  EXPECT_GE(waited, 180);
  EXPECT_LT(waited, 3000);
}

TEST(Events, SetFromAnotherThreadEndsATimedWaitEarly) {
  UniqueHandle event = MakeEvent(false, false);
  std::thread setter([&] {
    Sleep(50);
    SetEvent(event.get());
  });
  const auto start = Clock::now();
  // A set made before this wait begins is kept, so the order of the two threads does not matter.
  // The 10 second bound is half the wait's own limit, far from both the 50 ms set and a timeout.
  EXPECT_EQ(WaitForSingleObject(event.get(), 20000), WAIT_OBJECT_0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  setter.join();
}

TEST(Handles, ClosedOrForeignHandlesAreRefused) {
  // Created signalled, so a wait that still reached the event after the close would succeed
  // instead of failing.
  HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(CloseHandle(event));

  // Cleared first, so the error read below must come from the second close.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(event));
  // INVALID_HANDLE_VALUE is also the current process's own handle, which closes without effect and
  // is not signalled while the process runs.
  EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Interlocked, ResultsFollowWindows) {
  LONG volatile value = 5;
  // Increment and decrement give the new value, while the exchanging calls give the one held
  // before. The value itself is compared after each exchange, since the result alone would not
  // show what was stored.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(value, 9);
  // The new value comes before the one to compare with: 8 is not the stored 9, so 1 is not
  // written.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9) << "no match: the old value comes back";
  EXPECT_EQ(value, 9);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 1);
  EXPECT_EQ(value, 11);
  value = 0;
  EXPECT_EQ(InterlockedDecrement(&value), -1);
}

TEST(Interlocked, ConcurrentIncrementsAreNotLost) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50000;
  // volatile does not make a plain increment atomic. With one, two threads could read the same
  // number, and the sum would miss 200000.
  LONG volatile counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) InterlockedIncrement(&counter);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(ThreadState, LastErrorAndIdBelongToEachThread) {
  std::atomic<bool> otherDone{false};
  // Starts at a value other than ERROR_SUCCESS, so the later check passes only if the thread
  // really stored what it read.
  DWORD otherError = 1;
  DWORD otherId = 0;
  std::thread other([&] {
    // Lets the first thread set its error before this one reads its own. If both shared one value,
    // access denied would show up here.
    Sleep(20);
    otherError = GetLastError();
    SetLastError(ERROR_MORE_DATA);
    otherId = GetCurrentThreadId();
    otherDone = true;
  });
  // Set after the thread started, checked before it is joined: starting and joining threads may
  // change the last error themselves.
  SetLastError(ERROR_ACCESS_DENIED);
  while (!otherDone) std::this_thread::yield();
  // The other thread has set ERROR_MORE_DATA by now, and that must not have replaced this thread's
  // error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  other.join();
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_NE(otherId, 0u);
  EXPECT_NE(otherId, GetCurrentThreadId());
}

}  // namespace
