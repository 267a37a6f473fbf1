// main.cpp: znsshot, the command-line host: parses the command line and runs one command.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/cli/arguments.h"
#include "host/znsshot/commands.h"
#include "platform/com.h"

#ifdef _WIN32
#include <windows.h>
#else
extern "C" {
#include <libavutil/log.h>
}
#endif

namespace znsshot::host {

namespace {

int RunCommand(const cli::Arguments& arguments) {
  switch (arguments.command) {
    case cli::Command::Help:
      std::fputs(cli::UsageText().c_str(), stdout);
      return 0;
    case cli::Command::Snap:
      return RunForEachInput(arguments, RunSnap);
    case cli::Command::Series:
      return RunForEachInput(arguments, RunSeries);
    case cli::Command::Sprites:
      return RunForEachInput(arguments, RunSprites);
    case cli::Command::Sheet:
      return RunForEachInput(arguments, RunSheet);
    case cli::Command::Info:
      return RunInfo(arguments);
    case cli::Command::Register:
      return RunRegister(false);
    case cli::Command::Unregister:
      return RunRegister(true);
    case cli::Command::Filters:
      return RunFilters();
    case cli::Command::Log:
      return RunLog(arguments.logOn);
  }
  return kExitUsage;
}

struct ComApartment {
  ComApartment() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
  HRESULT result;
};

}  // namespace
}  // namespace znsshot::host

int main(int argc, char** argv) {
  using namespace znsshot;
  cli::ParseResult parsed = cli::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.arguments) {
    host::Fail(parsed.error, parsed.exitCode);
    if (parsed.showUsage) std::fputs(cli::UsageText().c_str(), stderr);
    return parsed.exitCode;
  }
#ifdef _WIN32
  // File names are UTF-8 here (the manifest's code page), and so they reach a console.
  SetConsoleOutputCP(CP_UTF8);
#else
  // The filter's debug log goes where a debugger would show it: here, the terminal.
  setenv("ZNSSHOT_DEBUG_OUTPUT", "stderr", 0);
  // FFmpeg's own chatter would bury the one line that says what went wrong.
  av_log_set_level(AV_LOG_QUIET);
#endif
  host::ComApartment apartment;
  int code = host::kExitFailed;
  try {
    code = host::RunCommand(*parsed.arguments);
  } catch (const std::bad_alloc&) {
    code = host::Fail("out of memory");
  }
  std::fflush(stdout);
  return code;
}
