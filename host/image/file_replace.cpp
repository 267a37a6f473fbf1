// file_replace.cpp: temporary names and the final move, on both targets.
#include "host/image/file_replace.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/win32.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace znsshot::image {
namespace {

unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Replaces target in one step where the system allows it: rename on POSIX, MoveFileEx on Windows.
bool MoveOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool WriteThroughTemporary(const std::string& fileName,
                           const std::function<bool(const std::string& path, std::string* error)>& write,
                           std::string* error) {
  const std::string temporary = fileName + "." + std::to_string(ProcessId()) + ".part";
  std::error_code ignored;
  if (!write(temporary, error)) {
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  if (!MoveOver(temporary, fileName)) {
    std::filesystem::remove(temporary, ignored);
    *error = "cannot write " + fileName + ": it cannot be replaced";
    return false;
  }
  return true;
}

}  // namespace znsshot::image
