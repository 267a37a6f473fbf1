// memory_probe_signals_test.cpp: IsBadReadPtr on Linux leaves the process's fault handling as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/win32.h"

namespace {

// Probes memory while SIGSEGV and SIGBUS matter to someone else as well: a host with its own
// handlers, another thread that really faults, a caller that has both signals blocked, and several
// threads probing together. ReadableThenLocked supplies a page that must probe good right beside
// one that must probe bad, and HostFaultHandler installs a handler whose exit code shows that a
// fault got through to it. Handlers belong to the whole process and signal masks to one thread, so
// the fatal fault is raised in a death test's child and the blocking is done on a separate thread.
size_t PageSize() {
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Two pages: the first readable, the second locked.
class ReadableThenLocked {
 public:
  ReadableThenLocked() {
    void* mapped = mmap(nullptr, 2 * PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_base = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
    if (m_base != nullptr) mprotect(m_base + PageSize(), PageSize(), PROT_NONE);
  }
  ~ReadableThenLocked() {
    if (m_base != nullptr) munmap(m_base, 2 * PageSize());
  }
  bool valid() const { return m_base != nullptr; }
  const char* readable() const { return m_base; }
  const char* locked() const { return m_base + PageSize(); }

 private:
  char* m_base = nullptr;
};

// Uses _exit because it is async-signal-safe and runs no exit handlers; the code 42 is what the
// death test waits for.
void HostHandler(int, siginfo_t*, void*) {
  _exit(42);
}

// Installs the host's own SIGSEGV and SIGBUS handler for the test's length.
class HostFaultHandler {
 public:
  HostFaultHandler() {
    struct sigaction action = {};
    action.sa_sigaction = HostHandler;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &m_savedSegv);
    sigaction(SIGBUS, &action, &m_savedBus);
  }
  ~HostFaultHandler() {
    sigaction(SIGSEGV, &m_savedSegv, nullptr);
    sigaction(SIGBUS, &m_savedBus, nullptr);
  }

 private:
  struct sigaction m_savedSegv = {};
  struct sigaction m_savedBus = {};
};

TEST(IsBadReadPtrSignals, HostsHandlersAreBackAfterProbes) {
  ReadableThenLocked pages;
  ASSERT_TRUE(pages.valid());
  HostFaultHandler host;
  EXPECT_FALSE(IsBadReadPtr(pages.readable(), PageSize()));
  EXPECT_TRUE(IsBadReadPtr(pages.locked(), 1));
  for (int signal : {SIGSEGV, SIGBUS}) {
    struct sigaction now = {};
    ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_sigaction, HostHandler) << "signal " << signal;
    // Only the two flags set by HostFaultHandler are compared, so other bits the system may report
    // do not matter.
    EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_RESTART), SA_SIGINFO | SA_RESTART) << "signal " << signal;
  }
}

// Another thread's real fault while probes run back to back must still reach the host's handler
// (nearly always inside a probe's window) instead of being swallowed or ending a probe.
TEST(IsBadReadPtrSignals, AnotherThreadsFaultReachesTheHost) {
  // In this style the child runs the test binary afresh instead of carrying on from a fork of a
  // process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HostFaultHandler host;
        std::vector<char> large(64 << 20, 1);
        std::thread prober([&] {
          // One probe covers 64 MiB (64 << 20 bytes) and the loop has no end, which is why the
          // thread is detached and not joined.
          for (;;) IsBadReadPtr(large.data(), large.size());
        });
        prober.detach();
        usleep(50000);
        ReadableThenLocked pages;
        std::printf("%d\n", *static_cast<const volatile char*>(pages.locked()));
        std::exit(1);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST(IsBadReadPtrSignals, BlockedFaultSignalsStillGetAnAnswer) {
  ReadableThenLocked pages;
  ASSERT_TRUE(pages.valid());
  // On its own thread, so the blocked signals stay there.
  std::thread([&] {
    sigset_t faults;
    sigemptyset(&faults);
    sigaddset(&faults, SIGSEGV);
    sigaddset(&faults, SIGBUS);
    pthread_sigmask(SIG_BLOCK, &faults, nullptr);
    // On Linux a memory fault taken while its signal is blocked kills the process, so getting any
    // answer here is already part of the check.
    EXPECT_TRUE(IsBadReadPtr(pages.locked(), 1));
    EXPECT_FALSE(IsBadReadPtr(pages.readable(), PageSize()));
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    EXPECT_TRUE(sigismember(&after, SIGSEGV) && sigismember(&after, SIGBUS)) << "the caller's mask is kept";
  }).join();
}

// A file mapping longer than its file faults with SIGBUS past the file's end.
TEST(IsBadReadPtrSignals, MappingPastTheFilesEndIsBad) {
  char name[] = "/tmp/znsshot-probe-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // The open descriptor, and later the mapping, keep the file alive without its name, so a failed
  // assertion leaves nothing in /tmp.
  unlink(name);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(PageSize())), 0);
  void* mapped = mmap(nullptr, 2 * PageSize(), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  const char* base = static_cast<const char*>(mapped);
  EXPECT_FALSE(IsBadReadPtr(base, PageSize()));
  // With 4096-byte pages the file holds bytes 0 to 4095, and a range of 4097 touches byte 4096,
  // the first one past its end.
  EXPECT_TRUE(IsBadReadPtr(base, PageSize() + 1));
  munmap(mapped, 2 * PageSize());
}

TEST(IsBadReadPtrSignals, ThreadsProbingAtOnceEachGetTheirOwnAnswer) {
  ReadableThenLocked pages;
  ASSERT_TRUE(pages.valid());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // At i = 0 threads 0 and 2 probe the locked page while 1 and 3 probe the readable one, so
        // opposite answers are due at the same time.
        const bool bad = (i + t) % 2 == 0;
        const BOOL answer =
            bad ? IsBadReadPtr(pages.locked(), 1) : IsBadReadPtr(pages.readable(), PageSize());
        if ((answer != FALSE) != bad) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
