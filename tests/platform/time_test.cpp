// time_test.cpp: the millisecond clocks across sleeps.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/win32.h"

namespace {

struct ClockCase {
  const char* name;
  DWORD (*now)();
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ClockCase& c, std::ostream* out) {
  *out << c.name;
}

class MillisecondClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(MillisecondClockTest, AdvancesAcrossSleep) {
  DWORD (*now)() = GetParam().now;
  DWORD before = now();
  Sleep(100);
  DWORD elapsed = now() - before;  // unsigned difference: right across a wrap-around too
  EXPECT_GE(elapsed, 90u);
  EXPECT_LT(elapsed, 3000u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, MillisecondClockTest,
                         ::testing::Values(ClockCase{"timeGetTime", [] { return timeGetTime(); }},
                                           ClockCase{"GetTickCount", [] { return GetTickCount(); }}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Sleep, ZeroReturnsAtOnce) {
  DWORD before = timeGetTime();
  for (int i = 0; i < 100; ++i) Sleep(0);
  EXPECT_LT(timeGetTime() - before, 1000u);
}

}  // namespace
