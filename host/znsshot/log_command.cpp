// log_command.cpp: `znsshot log on|off`: the filter's debug log switch in the current user's hive.
#include <cstdio>
#include <cstdlib>

#include "host/znsshot/commands.h"
#include "host/znsshot/result_text.h"
#include "log/dump_message_switch.h"
#include "platform/win32.h"

namespace znsshot::host {

// Stores 1 or 0 as a DWORD in the current user's registry hive to switch the debug log, then tells
// the user where the log goes. The key is created if it is absent, and one status carries the
// result of both registry steps, so a failure in either reaches the same error message.
int RunLog(bool on) {
  HKEY key = nullptr;
  LSTATUS status =
      RegCreateKeyExA(HKEY_CURRENT_USER, kDumpMessageKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) {
    const DWORD value = on ? 1 : 0;
    status = RegSetValueExA(key, kDumpMessageValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value);
    // Closed whether or not the write worked; status still holds the write's result.
    RegCloseKey(key);
  }
  if (status != ERROR_SUCCESS) {
    return Fail(std::string("cannot write ") + kDumpMessageValue + " under HKEY_CURRENT_USER\\" +
                kDumpMessageKey + ": " + DescribeResult(HRESULT_FROM_WIN32(status)));
  }
  std::printf("debug log %s: %s = %d under HKEY_CURRENT_USER\\%s, read by each new filter process\n",
              on ? "on" : "off", kDumpMessageValue, on ? 1 : 0, kDumpMessageKey);
#ifdef _WIN32
  if (on) std::printf("the filter writes it to the debugger output (OutputDebugString)\n");
#else
  if (on) {
    const char* target = std::getenv("ZNSSHOT_DEBUG_OUTPUT");
    // An empty variable counts as unset, and both are reported as stderr.
    std::printf("znsshot writes it to %s (ZNSSHOT_DEBUG_OUTPUT)\n",
                target != nullptr && *target != '\0' ? target : "stderr");
  }
#endif
  return 0;
}

}  // namespace znsshot::host
