// first_filter_log_test.cpp: the log switch is read after the constructor's first line, so the first
// filter of a process never logs its construction; the probe runs as a fresh process.
#include <gtest/gtest.h>

#include "run_program.h"
#include "support/registration_turn.h"
#include "support/temp_registry.h"

namespace {

constexpr char kKey[] = "Software\\Zenfor\\ZNSSHOT";

TEST(FirstFilterLogTest, OnlyTheSecondFilterLogsItsConstruction) {
  znsshot::test::RegistrationTurn turn{znsshot::test::kLogSwitchTurn};
  TempRegistry registry;
  registry.forgetOnExit(HKEY_CURRENT_USER, kKey);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  ASSERT_EQ(RegSetValueExA(key, "DumpMSG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RunSiblingProgram(FIRST_FILTER_LOG_PROBE, ""), 10);
}

}  // namespace
