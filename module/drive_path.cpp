// drive_path.cpp: the file names the property page is given, as paths of the system it runs on.
#include "module/drive_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace znsshot {

#ifdef _WIN32

std::string LocalFilePath(const std::string& name) {
  return name;
}
std::string DriveFolderOf(const std::string&) {
  return std::string();
}
bool MakeFolders(const std::string&) {
  return true;
}

#else

namespace {

bool HasDriveLetter(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool IsAbsolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

// HOME, or where it is unset (a service, a cleaned environment) the account's own home folder.
std::string HomeFolder() {
  std::string home = Variable("HOME");
  if (IsAbsolute(home)) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry = {};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      IsAbsolute(found->pw_dir ? found->pw_dir : "")) {
    return found->pw_dir;
  }
  return std::string();
}

std::string DataHome() {
  // A relative XDG_DATA_HOME is no setting at all: pictures must not land wherever the host runs.
  std::string data = Variable("XDG_DATA_HOME");
  if (IsAbsolute(data)) return data;
  return HomeFolder() + "/.local/share";
}

// A drive's path as Windows resolves it: "." and ".." parts taken away, never above the drive's
// top, so that a name on a drive always lies in its folder.
std::string ResolveInDrive(const std::string& path) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string resolved;
  for (const std::string& part : parts) resolved += "/" + part;
  if (resolved.empty() || path.back() == '/') resolved += '/';
  return resolved;
}

}  // namespace

std::string DriveFolderOf(const std::string& name) {
  if (!HasDriveLetter(name)) return std::string();
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  std::string variable = "ZNSSHOT_DRIVE_";
  variable += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string folder = Variable(variable.c_str());
  if (!folder.empty()) return folder;
  return DataHome() + "/znsshot/drive_" + letter;
}

std::string LocalFilePath(const std::string& name) {
  std::string rest = HasDriveLetter(name) ? name.substr(2) : name;
  std::replace(rest.begin(), rest.end(), '\\', '/');
  if (!HasDriveLetter(name)) return rest;
  // "c:x.bmp" and "c:\x.bmp" both name a file at the drive's top, there being no current folder.
  return DriveFolderOf(name) + ResolveInDrive(rest);
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  struct stat status;
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

#endif

}  // namespace znsshot
