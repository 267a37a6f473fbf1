// memory.cpp: IsBadReadPtr by letting the kernel read one byte of every page of the range.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/memory.h"

namespace {

// The kernel reports an unreadable address as an error of the copy instead of a fault.
constexpr size_t kProbesPerCall = 512;

size_t PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// The addresses to touch: the first byte and the first byte of every later page of the range.
class PageProbes {
 public:
  PageProbes(uintptr_t first, uintptr_t last) : next_(first), last_(last) {}

  bool done() const { return finished_; }

  uintptr_t take() {
    uintptr_t address = next_;
    uintptr_t nextPage = (address & ~(PageSize() - 1)) + PageSize();
    if (nextPage == 0 || nextPage > last_) {
      finished_ = true;
    } else {
      next_ = nextPage;
    }
    return address;
  }

 private:
  uintptr_t next_;
  uintptr_t last_;
  bool finished_ = false;
};

enum class Probe { kReadable, kUnreadable, kUnavailable };

Probe ReadThroughKernel(PageProbes& probes) {
  // Asked each time: a forked child must read its own memory, not its parent's.
  const pid_t self = getpid();
  char scratch[kProbesPerCall];
  iovec local{scratch, sizeof(scratch)};
  iovec remote[kProbesPerCall];
  while (!probes.done()) {
    size_t count = 0;
    while (count < kProbesPerCall && !probes.done()) {
      remote[count++] = iovec{reinterpret_cast<void*>(probes.take()), 1};
    }
    local.iov_len = count;
    ssize_t read = process_vm_readv(self, &local, 1, remote, count, 0);
    if (read < 0 && (errno == ENOSYS || errno == EPERM)) return Probe::kUnavailable;
    if (read != static_cast<ssize_t>(count)) return Probe::kUnreadable;
  }
  return Probe::kReadable;
}

// Where process_vm_readv is forbidden (a seccomp filter), a pipe does the same: write() copies from
// the address and fails with EFAULT when it cannot.
bool ReadThroughPipe(PageProbes& probes) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  bool readable = true;
  while (readable && !probes.done()) {
    char drained;
    readable = write(ends[1], reinterpret_cast<const void*>(probes.take()), 1) == 1 &&
               read(ends[0], &drained, 1) == 1;
  }
  close(ends[0]);
  close(ends[1]);
  return readable;
}

}  // namespace

BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb) {
  if (ucb == 0) return FALSE;
  if (lp == nullptr) return TRUE;
  uintptr_t first = reinterpret_cast<uintptr_t>(lp);
  uintptr_t last = first + (ucb - 1);
  if (last < first) return TRUE;
  int savedErrno = errno;
  PageProbes probes(first, last);
  Probe result = ReadThroughKernel(probes);
  if (result == Probe::kUnavailable) {
    PageProbes again(first, last);
    result = ReadThroughPipe(again) ? Probe::kReadable : Probe::kUnreadable;
  }
  errno = savedErrno;
  return result == Probe::kReadable ? FALSE : TRUE;
}
