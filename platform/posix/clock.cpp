// clock.cpp: the millisecond clocks and sleeping, on CLOCK_MONOTONIC.
#include <errno.h>
#include <sched.h>
#include <time.h>

#include "platform/posix/clock.h"

namespace {

DWORD MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(milliseconds);
}

}  // namespace

DWORD WINAPI timeGetTime() {
  return MonotonicMilliseconds();
}

DWORD WINAPI GetTickCount() {
  return MonotonicMilliseconds();
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  timespec remaining{static_cast<time_t>(dwMilliseconds / 1000),
                     static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  // A signal handler may cut the sleep short; the rest is slept out.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}
