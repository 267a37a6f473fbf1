// interrupts.h: SIGINT and SIGTERM (on Windows the console's Ctrl-C, Ctrl-Break and close events)
// caught while a command writes pictures, so that it stops cleanly instead of dying half-way.
#pragma once

namespace znsshot::host {

// While one is alive an interrupt only raises a flag, which the command's waits look at; outside
// one the process ends at once, as usual, which loses nothing since no picture is being written. A
// signal the process was started with ignored stays ignored.
class InterruptCatch {
 public:
  InterruptCatch();
  ~InterruptCatch();
  InterruptCatch(const InterruptCatch&) = delete;
  InterruptCatch& operator=(const InterruptCatch&) = delete;
};

// 0 while no interrupt came; otherwise the exit code it asks for: 130 for SIGINT (Ctrl-C,
// Ctrl-Break), 143 for SIGTERM (the console closing).
int InterruptExitCode();
inline bool Interrupted() {
  return InterruptExitCode() != 0;
}

}  // namespace znsshot::host
