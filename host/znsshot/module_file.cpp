// module_file.cpp: the program's own folder and the module file in it.
#include "host/znsshot/module_file.h"

#include "platform/win32.h"

namespace znsshot::host {

std::string ProgramFolder() {
  char path[4096] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return "";
  std::string own(path, length);
  return own.substr(0, own.find_last_of("\\/") + 1);
}

std::string ModuleBesideProgram() {
  return ProgramFolder() + ZNSSHOT_MODULE_FILE;
}

}  // namespace znsshot::host
