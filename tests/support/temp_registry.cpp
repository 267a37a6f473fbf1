// temp_registry.cpp: a temporary hive folder on Linux; key clean-up on both targets.
#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
namespace {

constexpr char kDirectoryVariable[] = "ZNSSHOT_REGISTRY_DIR";

// Without a folder of its own, the registry is pointed where nothing can be written, never left at
// the user's real one.
constexpr char kUnwritableDirectory[] = "/dev/null/znsshot-registry";

std::string MakeTemporaryDirectory() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / "znsshot-registry-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary registry folder from " << pattern;
    return std::string();
  }
  return pattern;
}

}  // namespace
#endif

TempRegistry::TempRegistry() {
#ifndef _WIN32
  if (const char* previous = std::getenv(kDirectoryVariable)) m_previousDirectory = previous;
  m_directory = MakeTemporaryDirectory();
  setenv(kDirectoryVariable, m_directory.empty() ? kUnwritableDirectory : m_directory.c_str(), 1);
#endif
}

TempRegistry::~TempRegistry() {
  // Last named first, so that a key named after its parent goes before it.
  for (auto it = m_forgotten.rbegin(); it != m_forgotten.rend(); ++it)
    RegDeleteTreeA(it->first, it->second.c_str());
#ifndef _WIN32
  if (m_previousDirectory) {
    setenv(kDirectoryVariable, m_previousDirectory->c_str(), 1);
  } else {
    unsetenv(kDirectoryVariable);
  }
  std::error_code ignored;
  if (!m_directory.empty()) std::filesystem::remove_all(m_directory, ignored);
#endif
}

void TempRegistry::forgetOnExit(HKEY root, const std::string& subkey) {
  m_forgotten.emplace_back(root, subkey);
}
