// pool_oldest_frame_long_test.cpp: the long form of the oldest-frame stress run.
#include <chrono>

#include <gtest/gtest.h>

#include "pool_oldest_frame_stress.h"

namespace {

TEST(PoolOldestFrameLong, RequestsNeverGetAFrameThatReplacedTheOneAsked) {
  RunOldestFrameStress(std::chrono::seconds(60));
}

}  // namespace
