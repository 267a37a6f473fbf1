// test_module_path.h: where the test COM module lies, which is beside the test program.
#pragma once

#include <string>

#include "platform/win32.h"

inline std::string TestProgramPath() {
  char path[4096];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  return length < sizeof(path) ? std::string(path, length) : std::string();
}

inline std::string TestModulePath() {
  std::string path = TestProgramPath();
  path.erase(path.find_last_of("/\\") + 1);
  return path + ZNSSHOT_TEST_MODULE_NAME;
}
