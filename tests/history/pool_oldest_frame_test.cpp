// pool_oldest_frame_test.cpp: the short form of the oldest-frame stress run.
#include <chrono>

#include <gtest/gtest.h>

#include "pool_oldest_frame_stress.h"

namespace {

TEST(PoolOldestFrame, RequestsNeverGetAFrameThatReplacedTheOneAsked) {
  RunOldestFrameStress(std::chrono::seconds(3));
}

}  // namespace
