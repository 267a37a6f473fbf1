// temp_registry.h: a registry that tests may change freely and that leaves nothing behind.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"

// On Linux, a fresh folder of hive files that ZNSSHOT_REGISTRY_DIR points at while the object lives;
// the previous value comes back and the folder goes when it ends. On Windows the registry is the
// prefix's real one: a test names the keys it creates with forgetOnExit, and they are deleted, with
// their subkeys, when the object ends (on Linux too).
class TempRegistry {
 public:
  TempRegistry();
  ~TempRegistry();
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  // The folder of the hive files; empty on Windows.
  const std::string& directory() const { return m_directory; }

  void forgetOnExit(HKEY root, const std::string& subkey);

 private:
  std::string m_directory;
  std::optional<std::string> m_previousDirectory;
  std::vector<std::pair<HKEY, std::string>> m_forgotten;
};
