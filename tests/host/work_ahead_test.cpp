// work_ahead_test.cpp: the thread that makes items ahead of their use: order, its bound, its ends.
#include "host/sources/work_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace znsshot::sources {
namespace {

using namespace std::chrono_literals;

TEST(WorkAheadTest, MakesTheItemsInOrderAtMostItsDepthAheadAndEndsWithTheLast) {
  for (size_t depth : {1, 3}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    std::atomic<int> made = 0, asked = 0, mostAhead = 0;
    WorkAhead<int> ahead(depth);
    ahead.Start([&](bool* last) {
      // Items made before this one and not yet asked for.
      mostAhead = std::max<int>(mostAhead, made - asked);
      *last = made == 9;
      return made++;
    });
    std::this_thread::sleep_for(50ms);  // time for a thread without a bound to make them all
    for (int i = 0; i < 10; ++i) {
      ++asked;
      const std::optional<int> item = ahead.Take();
      ASSERT_TRUE(item);
      EXPECT_EQ(*item, i);
    }
    EXPECT_FALSE(ahead.Take()) << "nothing follows the last item";
    EXPECT_LE(mostAhead, static_cast<int>(depth) - 1);
    EXPECT_EQ(made, 10);
  }
}

TEST(WorkAheadTest, StopsWhetherWaitingForRoomOrMakingAndStartsAfreshWithoutTheItemsLeft) {
  for (auto pause : {0ms, 30ms}) {  // the thread waits for room, or is making an item when stopped
    SCOPED_TRACE("making takes " + std::to_string(pause.count()) + " ms");
    WorkAhead<int> ahead(2);
    int next = 0;
    ahead.Start([&](bool*) {
      std::this_thread::sleep_for(pause);
      return next++;
    });
    ASSERT_EQ(ahead.Take(), 0);
    std::this_thread::sleep_for(20ms);
    ahead.Stop();
    EXPECT_FALSE(ahead.Started());
    ahead.Start([](bool* last) {
      *last = true;
      return 100;
    });
    EXPECT_EQ(ahead.Take(), 100);
    EXPECT_FALSE(ahead.Take());
  }
}

}  // namespace
}  // namespace znsshot::sources
