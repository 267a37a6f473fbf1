// each_input.cpp: a picture command run once for each of its inputs.
#include <cstdio>
#include <string>
#include <vector>

#include "host/znsshot/commands.h"
#include "host/znsshot/interrupts.h"

namespace znsshot::host {
namespace {

// The input a failure belongs to, said before its message while several inputs run.
std::string g_failingInput;

}  // namespace

int Fail(const std::string& message, int exitCode) {
  // Most reasons about a file name it already.
  if (g_failingInput.empty() || message.rfind(g_failingInput, 0) == 0)
    std::fprintf(stderr, "znsshot: %s\n", message.c_str());
  else
    std::fprintf(stderr, "znsshot: %s: %s\n", g_failingInput.c_str(), message.c_str());
  return exitCode;
}

int RunForEachInput(const cli::Arguments& arguments, int (*run)(const cli::Arguments&)) {
  if (arguments.sources.size() == 1) return run(arguments);
  std::vector<std::string> failed;
  for (const cli::SourceArguments& source : arguments.sources) {
    cli::Arguments one = arguments;
    one.sources = {source};
    g_failingInput = source.name;
    const int code = run(one);
    g_failingInput.clear();
    std::fflush(stdout);
    if (Interrupted()) return code;  // the user ends the whole run, not one input
    if (code != 0) failed.push_back(source.name);
  }
  if (failed.empty()) return 0;
  std::string names;
  for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
  return Fail(std::to_string(failed.size()) + " of " + std::to_string(arguments.sources.size()) +
              " inputs failed: " + names);
}

}  // namespace znsshot::host
