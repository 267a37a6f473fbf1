// first_filter_log_probe.cpp: a fresh process that builds two filters with the log switch on in the
// registry; exits 10 when only the second filter's constructor line was written.
#include <cstdint>
#include <cstdio>
#include <string>

#include "filter/znsshot.h"
#include "support/debug_capture.h"

namespace {

std::string ConstructorLine(const ZNSShot* filter) {
  char line[64];
  std::snprintf(line, sizeof(line), "[ZNSShot][ZNSShot] 0X%08X \n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(filter)));
  return line;
}

}  // namespace

int main() {
  DebugCapture capture;
  HRESULT hr = S_OK;
  auto* first = static_cast<ZNSShot*>(ZNSShot::CreateInstance(nullptr, &hr));
  auto* second = static_cast<ZNSShot*>(ZNSShot::CreateInstance(nullptr, &hr));
  const std::string text = capture.text();
  const bool firstLogged = text.find(ConstructorLine(first)) != std::string::npos;
  const bool secondLogged = text.find(ConstructorLine(second)) != std::string::npos;
  first->NonDelegatingAddRef();
  first->NonDelegatingRelease();
  second->NonDelegatingAddRef();
  second->NonDelegatingRelease();
  if (!firstLogged && secondLogged) return 10;
  std::fprintf(stderr, "first filter logged: %d, second: %d\n", firstLogged, secondLogged);
  return 11;
}
