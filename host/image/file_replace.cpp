// file_replace.cpp: temporary names, the final move and the standard output, on both targets.
#include "host/image/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "host/messages/result_words.h"
#include "platform/utf8_path.h"
#include "platform/win32.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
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

enum class Moved { Done, Exists, Failed };

// Moves from to `to` in one step where the system allows it: over an existing file or, with
// replace false, only when nothing has the name (so a file made meanwhile is never lost).
Moved MoveInPlace(const std::string& from, const std::string& to, bool replace) {
#ifdef _WIN32
  if (MoveFileExA(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return Moved::Done;
  const DWORD code = GetLastError();
  return !replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) ? Moved::Exists
                                                                                 : Moved::Failed;
#else
  if (replace) return std::rename(from.c_str(), to.c_str()) == 0 ? Moved::Done : Moved::Failed;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Moved::Done;
  if (errno == EEXIST) return Moved::Exists;
  if (errno != EINVAL && errno != ENOSYS) return Moved::Failed;
  // A file system without the exclusive rename: a new link fails just as well when the name is taken.
  if (link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? Moved::Exists : Moved::Failed;
  unlink(from.c_str());
  return Moved::Done;
#endif
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool WriteAll(const std::string& path, const std::vector<BYTE>& bytes, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = messages::DescribeErrno(errno);
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    *error = messages::DescribeErrno(errno);
    return false;
  }
  if (std::fclose(file.release()) != 0) {
    *error = messages::DescribeErrno(errno);
    return false;
  }
  return true;
}

}  // namespace

bool NameIsTaken(const std::string& fileName) {
  std::error_code ignored;
  return std::filesystem::symlink_status(Utf8Path(fileName), ignored).type() !=
         std::filesystem::file_type::not_found;
}

FileOutcome WriteFileThroughTemporary(const std::string& fileName, const std::vector<BYTE>& bytes,
                                      ExistingFile existing, std::string* error) {
  const std::string temporary = fileName + "." + std::to_string(ProcessId()) + ".part";
  std::error_code ignored;
  if (!WriteAll(temporary, bytes, error)) {
    std::filesystem::remove(Utf8Path(temporary), ignored);
    return FileOutcome::Failed;
  }
  const Moved moved = MoveInPlace(temporary, fileName, existing == ExistingFile::Replace);
  if (moved == Moved::Done) return FileOutcome::Written;
  std::filesystem::remove(Utf8Path(temporary), ignored);
  if (moved == Moved::Exists) return FileOutcome::Kept;
  *error = std::filesystem::is_directory(Utf8Path(fileName), ignored) ? "a folder has that name"
                                                                      : "it cannot be replaced";
  return FileOutcome::Failed;
}

bool WriteStandardOutput(const std::vector<BYTE>& bytes, std::string* error) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // no line-end translation of the picture's bytes
#endif
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    *error = messages::DescribeErrno(errno);
    return false;
  }
  return true;
}

}  // namespace znsshot::image
