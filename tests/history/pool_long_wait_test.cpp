// pool_long_wait_test.cpp: the one request that sits out the pool's whole wait.
#include <gtest/gtest.h>

#include <chrono>

#include "pool_fixture.h"

namespace {

// With no buffers nothing can end the wait but its limit; the request then fails.
TEST_F(PoolTest, RequestOnARingWithoutBuffersFailsAfterTheFullWait) {
  ASSERT_EQ(m_pool.setMaxSize(0), S_OK);
  const auto begin = std::chrono::steady_clock::now();
  const Request answer = request(0);
  const auto waited = std::chrono::steady_clock::now() - begin;
  EXPECT_EQ(answer.hr, E_FAIL);
  EXPECT_GE(waited, std::chrono::milliseconds(ZNSShotBufferPool::kBufferWaitMs - 500));
  EXPECT_LT(waited, std::chrono::milliseconds(ZNSShotBufferPool::kBufferWaitMs + 15000));
}

}  // namespace
