// sync_test.cpp: critical sections and events.
#include <gtest/gtest.h>

#include "platform/win32.h"

TEST(Sync, Placeholder) { EXPECT_EQ(sizeof(DWORD), 4u); }
