// result_words.cpp: the words of the causes the whole host shares.
#include "host/messages/result_words.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace znsshot::messages {
namespace {

std::string Code(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return code;
}

// A hive file that cannot be read whole is left as it is; on Linux the platform says where.
std::string DamagedRegistryWords() {
#ifndef _WIN32
  const std::string where = PlatformRegistryDamage();
  if (!where.empty()) return "the registry file " + where + ", cannot be read, so it was left as it is";
#endif
  return "a registry file cannot be read whole, so it was left as it is";
}

}  // namespace

std::string WordsFor(HRESULT hr) {
  switch (hr) {
    case E_OUTOFMEMORY:
    case HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY):
      return "out of memory";
    case HRESULT_FROM_WIN32(ERROR_DISK_FULL):
      return "the disk is full";
    case HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED):
      return "access is denied";
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
      return "the folder does not exist";
    case HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE):
      return "the name is too long";
    case HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES):
      return "too many files are open";
    case HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT):
      return DamagedRegistryWords();
    case HRESULT_FROM_WIN32(ERROR_KEY_DELETED):
      return "a registry key was deleted while it was in use";
    case HRESULT_FROM_WIN32(ERROR_CANTREAD):
      return "a registry file cannot be read";
    case HRESULT_FROM_WIN32(ERROR_CANTWRITE):
      return "a registry file cannot be written";
    default:
      return std::string();
  }
}

std::string WithCode(std::string_view words, HRESULT hr) {
  return std::string(words) + " (" + Code(hr) + ")";
}

std::string Describe(HRESULT hr) {
  const std::string words = WordsFor(hr);
  return words.empty() ? "error " + Code(hr) : WithCode(words, hr);
}

HRESULT ResultFromErrno(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    case ENOENT:
    case ENOTDIR:
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENAMETOOLONG:
      return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    case EMFILE:
    case ENFILE:
      return HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES);
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}

std::string DescribeErrno(int error) {
  const HRESULT hr = ResultFromErrno(error);
  if (hr != E_FAIL) return Describe(hr);
  return std::string(std::strerror(error)) + " (errno " + std::to_string(error) + ")";
}

}  // namespace znsshot::messages
