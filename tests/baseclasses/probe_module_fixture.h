// probe_module_fixture.h: the probe module loaded into the test process, reached through its
// exported entry points as a COM runtime reaches a server.
#pragma once

#include <string>

#include "platform/com.h"
#include "platform/com_ptr.h"
#include "platform/win32.h"
#include "probe.h"
#include "support/loaded_server.h"

// The module's file: next to the test program on Windows, where LoadLibrary looks first; the full
// build path elsewhere.
inline const char* ProbeModulePath() {
  return PROBE_MODULE_PATH;
}

class LoadedProbeModule : public znsshot::test::LoadedServer {
 public:
  LoadedProbeModule() : LoadedServer(ProbeModulePath()) {}
};

// The probe's event log as text.
inline std::string EventsOf(IProbe* probe) {
  char text[1024] = {};
  return SUCCEEDED(probe->GetEvents(text, sizeof(text))) ? std::string(text) : std::string("<no events>");
}
