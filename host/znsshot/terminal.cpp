// terminal.cpp: the terminal test of both targets.
#include "host/znsshot/terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace znsshot::host {

namespace {

bool IsTerminal(FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace

bool StandardOutputIsTerminal() {
  return IsTerminal(stdout);
}

bool StandardErrorIsTerminal() {
  return IsTerminal(stderr);
}

}  // namespace znsshot::host
