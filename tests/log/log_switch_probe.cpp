// log_switch_probe.cpp: a fresh process that reads the log switch and exits with what its log
// does; "flip" rewrites the value to the opposite after the first read and reads again.
#include <cstdio>
#include <string>

#include "log/dump_message.h"
#include "log/dump_message_switch.h"
#include "log_switch_probe_result.h"
#include "log_switch_registry.h"
#include "support/debug_capture.h"

int main(int argc, char** argv) {
  const bool flip = argc > 1 && std::string(argv[1]) == "flip";
  DebugCapture capture;
  DumpMessage("[probe] before the read\n");  // the switch is off until the first read
  ReadDumpMessageSwitchOnce();
  if (flip) {
    const DWORD opposite = g_bDumpMsg ? 0 : 1;
    const std::vector<BYTE> data = {static_cast<BYTE>(opposite), 0, 0, 0};
    if (!WriteDumpMessageValue(REG_DWORD, data)) return kProbeFailed;
    ReadDumpMessageSwitchOnce();
  }
  DumpMessage("[probe] %d\n", 7);
  const std::string text = capture.text();
  if (text == "[probe] 7\n") return kProbeLogOn;
  if (text.empty()) return kProbeLogOff;
  std::fprintf(stderr, "unexpected log text: %s\n", text.c_str());
  return kProbeFailed;
}
