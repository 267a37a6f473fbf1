// file.cpp: files as handle objects over POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "handle_object.h"
#include "platform/posix/file.h"

namespace {

// Owns one descriptor. WriteFile and ReadFile hold a shared_ptr to the object while they use it,
// so the descriptor cannot be closed, and its number reused for another file, in the middle of a
// transfer.
class FileObject : public HandleObject {
 public:
  static constexpr HandleKind kKind = HandleKind::kFile;

  explicit FileObject(int descriptor) : HandleObject(kKind), m_descriptor(descriptor) {}
  ~FileObject() override { close(m_descriptor); }

  int Descriptor() const { return m_descriptor; }

 private:
  const int m_descriptor;
};

// Takes the error as a value, so callers must read errno before any other call can change it.
// Codes without a case of their own become ERROR_GEN_FAILURE.
DWORD Win32ErrorFromErrno(int error, bool creating) {
  switch (error) {
    case ENOENT:
      // Creating, only a missing folder can be the cause.
      return creating ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    // A part of the path that should be a folder is something else, as in "a.txt/b" where a.txt is
    // a file.
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    // EBADF arises when a file opened only for reading is written, or one opened only for writing
    // is read.
    case EBADF:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// POSIX has no mode without access, so a request that names neither reading nor writing, such as
// 0, opens for reading.
int AccessFlags(DWORD desiredAccess) {
  bool reads = (desiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
  bool writes = (desiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  if (reads && writes) return O_RDWR;
  return writes ? O_WRONLY : O_RDONLY;
}

// The flag has a meaning only when the descriptor is not negative.
struct Opened {
  int descriptor;
  bool existed;
};

// Opens as the disposition says and tells whether the file was already there; -1 with errno set
// on failure.
Opened OpenByDisposition(const char* path, int access, DWORD disposition) {
  // The process's umask takes bits away from this: with 022 a new file gets 0644.
  constexpr mode_t kMode = 0666;
  const int flags = access | O_CLOEXEC;
  switch (disposition) {
    case CREATE_NEW:
      // O_EXCL makes the test and the creation one step, so of two processes creating the same
      // name only one succeeds.
      return {open(path, flags | O_CREAT | O_EXCL, kMode), false};
    case OPEN_EXISTING:
      return {open(path, flags), true};
    case TRUNCATE_EXISTING:
      return {open(path, flags | O_TRUNC), true};
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      // A plain O_CREAT would not tell whether the file was new. The exclusive attempt does:
      // success means it was created here, EEXIST leads to the second open, and any other error is
      // final.
      int descriptor = open(path, flags | O_CREAT | O_EXCL, kMode);
      if (descriptor >= 0 || errno != EEXIST) return {descriptor, false};
      return {open(path, flags | (disposition == CREATE_ALWAYS ? O_TRUNC : 0)), true};
    }
    default:
      // No system call has failed here, so errno is set by hand for CreateFileA to turn into
      // ERROR_INVALID_PARAMETER.
      errno = EINVAL;
      return {-1, false};
  }
}

bool IsCreating(DWORD disposition) {
  return disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
}

}  // namespace

// Opens the descriptor, refuses folders, then wraps the descriptor in an object and enters that in
// the handle table. Failure is INVALID_HANDLE_VALUE, not NULL.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (lpFileName == nullptr || *lpFileName == '\0') {
    SetLastError(lpFileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  Opened opened = OpenByDisposition(lpFileName, AccessFlags(dwDesiredAccess), dwCreationDisposition);
  if (opened.descriptor < 0) {
    SetLastError(Win32ErrorFromErrno(errno, IsCreating(dwCreationDisposition)));
    return INVALID_HANDLE_VALUE;
  }
  // A folder opens on POSIX but is no file for these calls.
  struct stat status;
  // Opening a folder for writing already fails with EISDIR; this catches one opened for reading,
  // and gives the same error code.
  if (fstat(opened.descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(opened.descriptor);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<FileObject> file;
  try {
    // Until this succeeds the descriptor belongs to this function, hence the close in the handler;
    // afterwards only the object's destructor may close it.
    file = std::make_shared<FileObject>(opened.descriptor);
  } catch (const std::bad_alloc&) {
    close(opened.descriptor);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = InsertHandle(std::move(file));
  // InsertHandle reports failure as null, while callers of CreateFileA test for
  // INVALID_HANDLE_VALUE.
  if (handle == nullptr) return INVALID_HANDLE_VALUE;
  bool reopened =
      opened.existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  // The last error carries information on success too: ERROR_ALREADY_EXISTS comes with a valid
  // handle. It is set last so that no earlier step can overwrite it.
  SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Repeats write until the whole buffer is taken: if the first call accepts 4096 of 10000 bytes,
// the next starts at offset 4096 with 5904 left.
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  std::shared_ptr<FileObject> file = FindHandleOf<FileObject>(hFile);
  if (!file) return FALSE;
  // A null buffer is accepted when the length is zero; the loop is then skipped and the call
  // succeeds.
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite > 0)) {
    SetLastError(lpOverlapped != nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOACCESS);
    return FALSE;
  }
  const char* next = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    ssize_t written = write(file->Descriptor(), next + done, nNumberOfBytesToWrite - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      SetLastError(Win32ErrorFromErrno(errno, false));
      // Bytes written before the error stay in the file, so the caller is told how many there
      // were.
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(written);
  }
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
  return TRUE;
}

// Works like WriteFile in the other direction, except that it may succeed with fewer bytes than
// asked for.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  std::shared_ptr<FileObject> file = FindHandleOf<FileObject>(hFile);
  if (!file) return FALSE;
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead > 0)) {
    SetLastError(lpOverlapped != nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOACCESS);
    return FALSE;
  }
  char* next = static_cast<char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    ssize_t got = read(file->Descriptor(), next + done, nNumberOfBytesToRead - done);
    // End of file is no error: asking for 100 bytes with 30 left returns TRUE and a count of 30,
    // and the next call returns TRUE and 0. Callers detect the end by the count.
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      SetLastError(Win32ErrorFromErrno(errno, false));
      if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
      return FALSE;
    }
    done += static_cast<DWORD>(got);
  }
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // unlink removes the name only; a handle still open on the file keeps working, and the data goes
  // once the last one is closed and no other link remains.
  if (unlink(lpFileName) != 0) {
    SetLastError(Win32ErrorFromErrno(errno, false));
    return FALSE;
  }
  return TRUE;
}
