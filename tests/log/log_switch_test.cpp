// log_switch_test.cpp: the registry value that switches the log on, read once per process; each
// case runs the probe in a fresh process.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "log_switch_probe_result.h"
#include "log_switch_registry.h"
#include "run_program.h"
#include "support/registration_turn.h"
#include "support/temp_registry.h"

namespace {

// Tests how the stored log switch value turns into a log that is on or off. The table gives the
// state of the registry before the probe starts and the exit code it must return; the loop sets up
// that state, runs the probe and compares. A new process per row is needed because the switch is
// read once per process.
struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

struct SwitchCase {
  const char* name;
  bool createKey;
  std::optional<Value> value;
  bool flipAfterRead;  // the probe rewrites the value to the opposite after its first read
  int expected;
};

TEST(DumpMessageSwitch, ReadsUpToFourBytesOfAnyTypeOncePerProcess) {
  const SwitchCase cases[] = {
      {"no key", false, std::nullopt, false, kProbeLogOff},
      {"key without the value", true, std::nullopt, false, kProbeLogOff},
      {"REG_DWORD 0", true, Value{REG_DWORD, {0, 0, 0, 0}}, false, kProbeLogOff},
      {"REG_DWORD 1", true, Value{REG_DWORD, {1, 0, 0, 0}}, false, kProbeLogOn},
      {"one byte 1 of REG_BINARY", true, Value{REG_BINARY, {1}}, false, kProbeLogOn},
      {"only the fourth byte set", true, Value{REG_BINARY, {0, 0, 0, 1}}, false, kProbeLogOn},
      {"five bytes are too long", true, Value{REG_BINARY, {1, 0, 0, 0, 0}}, false, kProbeLogOff},
      {"REG_QWORD 1 is too long", true, Value{REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}}, false, kProbeLogOff},
      {"switched off while running stays on", true, Value{REG_DWORD, {1, 0, 0, 0}}, true, kProbeLogOn},
      {"switched on while running stays off", false, std::nullopt, true, kProbeLogOff},
  };
  znsshot::test::RegistrationTurn turn{znsshot::test::kLogSwitchTurn};
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempRegistry registry;
    registry.forgetOnExit(HKEY_CURRENT_USER, kDumpMessageKeyPath);
    // Each row starts without the key, so nothing written for the row before, by the test or by a
    // flipping probe, can decide this one.
    ASSERT_TRUE(RemoveDumpMessageKey());
    if (c.createKey) {
      HKEY key = nullptr;
      ASSERT_TRUE(CreateDumpMessageKey(&key));
      RegCloseKey(key);
    }
    if (c.value) {
      ASSERT_TRUE(WriteDumpMessageValue(c.value->type, c.value->data));
    }
    EXPECT_EQ(RunSiblingProgram(LOG_SWITCH_PROBE, c.flipAfterRead ? "flip" : ""), c.expected);
  }
}

}  // namespace
