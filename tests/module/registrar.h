// registrar.h: registering the module as a user does: regsvr32 on Windows, znsshot-regsvr on
// Linux, each run as a program of its own.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/win32.h"
#include "support/registration_turn.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace znsshot::test {

#ifdef _WIN32
// The module's full name, as regsvr32 is given it and writes it.
inline std::string ModuleFile() {
  char path[MAX_PATH] = {};
  DWORD length = GetFullPathNameA(ZNSSHOT_MODULE_PATH, MAX_PATH, path, nullptr);
  return std::string(path, length < MAX_PATH ? length : 0);
}

// regsvr32's exit code.
inline int RunRegistrar(bool unregister) {
  std::string command =
      std::string("regsvr32.exe /s ") + (unregister ? "/u " : "") + "\"" + ModuleFile() + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
#else
inline std::string ModuleFile() {
  return ZNSSHOT_MODULE_PATH;
}

// znsshot-regsvr's exit code; the registry folder reaches it through the environment.
inline int RunRegistrar(bool unregister) {
  std::string command =
      std::string("'") + ZNSSHOT_REGSVR_PATH + "' -s " + (unregister ? "-u " : "") + "'" + ModuleFile() + "'";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace znsshot::test
