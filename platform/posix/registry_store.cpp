// registry_store.cpp: hive files under the registry directory, replaced atomically under flock, one
// change at a time or a batch of them at once.
#include "registry_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/posix/registry.h"
#include "registry_text.h"

namespace {

// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes, as on Windows, so there are two files.
const char* HiveFileName(RegistryHiveId hive) {
  return hive == RegistryHiveId::kCurrentUser ? "user.reg" : "machine.reg";
}

// An unset variable and an empty one both come out as "", so callers decide on empty() alone.
std::string NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string HomeDirectory() {
  std::string home = NonEmptyEnvironment("HOME");
  if (!home.empty()) return home;
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  // An unknown user is reported as 0 with `found` null, hence both tests. The entry's strings lie
  // in `buffer`, so the folder is copied into the returned string before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return std::string();
}

// The first source that gives something wins. With only HOME=/home/me set, the result is
// "/home/me/.config/znsshot/registry". It is empty when no home is found, which LockHive answers
// with ERROR_CANTWRITE.
std::string RegistryDirectory() {
  std::string directory = NonEmptyEnvironment("ZNSSHOT_REGISTRY_DIR");
  if (!directory.empty()) return directory;
  // A relative XDG_CONFIG_HOME is to be ignored.
  std::string config = NonEmptyEnvironment("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    std::string home = HomeDirectory();
    if (home.empty()) return std::string();
    config = home + "/.config";
  }
  return config + "/znsshot/registry";
}

std::string HivePath(RegistryHiveId hive) {
  return RegistryDirectory() + '/' + HiveFileName(hive);
}

LONG ReadError(int error) {
  return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
}
LONG WriteError(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
  ~Descriptor() {
    if (m_descriptor >= 0) close(m_descriptor);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
  // The swap hands the old descriptor to `other`. LockHive assigns from a temporary, whose
  // destructor then closes it.
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(m_descriptor, other.m_descriptor);
    return *this;
  }

  int get() const { return m_descriptor; }
  bool Valid() const { return m_descriptor >= 0; }

 private:
  int m_descriptor;
};

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Creates the folder and its missing parents; existing ones may sit where no folder can be made.
bool MakeDirectories(const std::string& path) {
  // "/a/b" makes "/a" and then "/a/b". The search starts at 1 so that the leading '/' does not
  // give an empty name, and at npos substr takes the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      // The stat in IsDirectory may overwrite errno, and LockHive builds its result from errno, so
      // mkdir's error is kept and put back.
      int error = errno;
      if (!IsDirectory(part)) {
        errno = error;
        return false;
      }
    }
    if (slash == std::string::npos) return true;
  }
}

LONG ReadWholeFile(const std::string& path, std::string& text) {
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // A missing file leaves `text` as it came, empty from LoadHiveFrom, and that parses as an empty
  // hive.
  if (!file.Valid()) return errno == ENOENT ? ERROR_SUCCESS : ReadError(errno);
  char chunk[65536];
  while (true) {
    ssize_t got = read(file.get(), chunk, sizeof(chunk));
    if (got == 0) return ERROR_SUCCESS;
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadError(errno);
    }
    text.append(chunk, static_cast<size_t>(got));
  }
}

bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(descriptor, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the text; the next round goes on with the rest.
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes a new file beside the old one and renames it over the old one.
LONG ReplaceFile(const std::string& path, std::string_view text) {
  // The name is fixed, so two writers would fill the same file: call this only with the hive's
  // lock held, as UpdateHive and EndHiveBatch do. The same folder also means the same file system,
  // which rename needs.
  const std::string temporary = path + ".tmp";
  Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.Valid()) return WriteError(errno);
  // The order matters: the data is synced before the rename gives it the hive's name, or a crash
  // could leave that name on a partly written file. A failed step leaves the old file in place.
  if (!WriteAll(file.get(), text) || fsync(file.get()) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
    // Taken before unlink, which may change errno.
    LONG error = WriteError(errno);
    unlink(temporary.c_str());
    return error;
  }
  return ERROR_SUCCESS;
}

// The whole file read is the hive; `unsoundLine` is the line that kept it from being read whole.
LONG LoadHiveFrom(const std::string& path, RegistryHiveId hive, RegistryHive& content, size_t& unsoundLine) {
  std::string text;
  LONG result = ReadWholeFile(path, text);
  if (result != ERROR_SUCCESS) return result;
  ParsedRegistryText parsed = ParseRegistryText(text, HiveRootName(hive));
  content = std::move(parsed.hive);
  unsoundLine = parsed.unsoundLine;
  return ERROR_SUCCESS;
}

// Set only by RefuseDamaged, so the text stays after later changes succeed.
thread_local std::string t_lastDamage;

LONG RefuseDamaged(const std::string& path, size_t line) {
  t_lastDamage = path + ", line " + std::to_string(line);
  return ERROR_REGISTRY_CORRUPT;
}

// The hive's file path, with its lock taken: every writer holds it from reading to replacing.
LONG LockHive(RegistryHiveId hive, std::string& path, Descriptor& lock) {
  const std::string directory = RegistryDirectory();
  if (directory.empty()) return ERROR_CANTWRITE;
  if (!MakeDirectories(directory)) return WriteError(errno);
  path = directory + '/' + HiveFileName(hive);
  // Each lock opens the lock file anew, so threads of one process exclude each other as well.
  lock = Descriptor(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lock.Valid()) return WriteError(errno);
  // The lock sits on a separate file because ReplaceFile puts a new file under the hive's name; a
  // lock on the hive file itself would stay with the replaced one. Closing the descriptor releases
  // it, so the caller's `lock` must live until the file is replaced.
  while (flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return WriteError(errno);
  }
  return ERROR_SUCCESS;
}

struct HiveBatch {
  RegistryHiveId hive;
  std::string path;
  Descriptor lock;
  RegistryHive content;
  // Once set by a successful change it stays set; while it is false, EndHiveBatch writes nothing.
  bool modified = false;
};

thread_local std::unique_ptr<HiveBatch> t_batch;

// A batch on the other hive does not count: calls for this one then take their own lock and file.
HiveBatch* BatchOf(RegistryHiveId hive) {
  return t_batch && t_batch->hive == hive ? t_batch.get() : nullptr;
}

}  // namespace

std::string_view HiveRootName(RegistryHiveId hive) {
  return hive == RegistryHiveId::kCurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

LONG LoadHive(RegistryHiveId hive, RegistryHive& content) {
  if (HiveBatch* batch = BatchOf(hive)) {
    // A copy, so what the caller does to `content` does not reach the batch.
    content = batch->content;
    return ERROR_SUCCESS;
  }
  size_t unsoundLine = 0;
  return LoadHiveFrom(HivePath(hive), hive, content, unsoundLine);
}

LONG UpdateHive(RegistryHiveId hive, const HiveChange& change) {
  // Has to come before LockHive: flock on a second opening of the lock file would wait for the
  // lock this same thread holds, without end.
  if (HiveBatch* batch = BatchOf(hive)) {
    bool modified = false;
    LONG result = change(batch->content, modified);
    if (result == ERROR_SUCCESS && modified) batch->modified = true;
    return result;
  }
  std::string path;
  Descriptor lock;
  LONG result = LockHive(hive, path, lock);
  if (result != ERROR_SUCCESS) return result;
  RegistryHive content;
  size_t unsoundLine = 0;
  result = LoadHiveFrom(path, hive, content, unsoundLine);
  if (result != ERROR_SUCCESS) return result;
  bool modified = false;
  result = change(content, modified);
  // Tested before the damage, so a change that fails or modifies nothing returns its own result
  // even on a damaged file.
  if (result != ERROR_SUCCESS || !modified) return result;
  // Written back, the part read would stand for the whole file and the rest would be lost.
  if (unsoundLine != 0) return RefuseDamaged(path, unsoundLine);
  return ReplaceFile(path, FormatRegistryText(content, HiveRootName(hive)));
}

LONG BeginHiveBatch(RegistryHiveId hive) {
  if (t_batch) return ERROR_INVALID_PARAMETER;
  auto batch = std::make_unique<HiveBatch>();
  batch->hive = hive;
  LONG result = LockHive(hive, batch->path, batch->lock);
  if (result != ERROR_SUCCESS) return result;
  size_t unsoundLine = 0;
  result = LoadHiveFrom(batch->path, hive, batch->content, unsoundLine);
  if (result != ERROR_SUCCESS) return result;
  // Refusing here is what lets EndHiveBatch write without testing for damage. An early return
  // destroys `batch` and with it the lock.
  if (unsoundLine != 0) return RefuseDamaged(batch->path, unsoundLine);
  t_batch = std::move(batch);
  return ERROR_SUCCESS;
}

LONG EndHiveBatch(bool commit) {
  if (!t_batch) return ERROR_INVALID_PARAMETER;
  // The lock goes with the batch, after the file is replaced.
  std::unique_ptr<HiveBatch> batch = std::move(t_batch);
  // t_batch is already empty, so the thread is out of the batch whatever comes next; if the
  // replacement fails, the batch's changes are gone.
  if (!commit || !batch->modified) return ERROR_SUCCESS;
  return ReplaceFile(batch->path, FormatRegistryText(batch->content, HiveRootName(batch->hive)));
}

const std::string& LastHiveDamage() {
  return t_lastDamage;
}

const char* PlatformRegistryDirectory() {
  // Keeps the returned pointer good until the thread calls this again or ends.
  thread_local std::string directory;
  try {
    directory = RegistryDirectory();
  } catch (const std::bad_alloc&) {
    directory.clear();
  }
  return directory.c_str();
}
