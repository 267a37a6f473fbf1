// run_program.cpp: starting a child process on both targets.
#include "run_program.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

// POSIX leaves this declaration to the program; posix_spawn needs it to hand this process's
// environment to the child.
extern char** environ;
#endif

namespace {

// Keeps the trailing separator so that a file name can be appended directly: "/b/t/log_test" gives
// "/b/t/".
std::string OwnDirectory() {
  char path[4096] = {};
#ifdef _WIN32
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string own(path, length);
  return own.substr(0, own.find_last_of("\\/") + 1);
#else
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  std::string own(path, static_cast<size_t>(length));
  return own.substr(0, own.find_last_of('/') + 1);
#endif
}

}  // namespace

int RunSiblingProgram(const std::string& fileName, const std::string& argument) {
  const std::string program = OwnDirectory() + fileName;
#ifdef _WIN32
  // The quotes keep a path with spaces in one piece; the argument is appended bare and must be a
  // single word.
  std::string commandLine = "\"" + program + "\"";
  if (!argument.empty()) commandLine += " " + argument;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  const BOOL known = GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return known ? static_cast<int>(exitCode) : -1;
#else
  std::string argument0 = program;
  std::string argument1 = argument;
  // An empty argument ends the array early, so the child gets no argument at all, as on Windows.
  char* argv[] = {argument0.data(), argument.empty() ? nullptr : argument1.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  // WEXITSTATUS means something only after a normal exit, and carries just the low 8 bits of the
  // code.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}
