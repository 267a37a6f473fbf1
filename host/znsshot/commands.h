// commands.h: the host's commands; each prints its own result and returns the exit code.
#pragma once

#include <string>

#include "host/cli/arguments.h"

namespace znsshot::host {

// Exit codes: 0 done, 1 the work failed (source, filter, graph, file), 2 the command line or one of
// its values (a time past the end of the stream included).
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunSnap(const cli::Arguments& arguments);
int RunSeries(const cli::Arguments& arguments);
int RunSprites(const cli::Arguments& arguments);
int RunSheet(const cli::Arguments& arguments);
int RunInfo(const cli::Arguments& arguments);
int RunRegister(bool unregister);
int RunFilters();
int RunLog(bool on);

// Writes "znsshot: <message>" to the standard error and returns exitCode; while several inputs run,
// "znsshot: <input>: <message>".
int Fail(const std::string& message, int exitCode = kExitFailed);

// Runs a picture command for its one input, or for each of several in turn, each as a command line
// of its own: one that fails is reported and the rest go on; then exit 1 with a summary line if any
// failed.
int RunForEachInput(const cli::Arguments& arguments, int (*run)(const cli::Arguments&));

}  // namespace znsshot::host
