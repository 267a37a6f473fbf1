// interrupts.cpp: the signal handlers of Linux and the console control handler of Windows.
#include "host/znsshot/interrupts.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace znsshot::host {
namespace {

constexpr int kInterruptExit = 130;  // 128 + SIGINT
constexpr int kTerminateExit = 143;  // 128 + SIGTERM

// Set from a signal handler: lock-free, so the store is safe there.
std::atomic<int> g_exitCode{0};
static_assert(std::atomic<int>::is_always_lock_free);

void Record(int exitCode) {
  int none = 0;
  g_exitCode.compare_exchange_strong(none, exitCode);  // the first interrupt names the exit
}

#ifdef _WIN32
std::atomic<bool> g_catching{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Record(kInterruptExit);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The system ends the process when this returns: give the command a few seconds to finish.
      Record(kTerminateExit);
      for (int waited = 0; g_catching.load() && waited < 4500; waited += 50) Sleep(50);
      return TRUE;
    default:
      return FALSE;
  }
}
#else
struct sigaction g_previousInterrupt {};
struct sigaction g_previousTerminate {};

void OnSignal(int signal) {
  Record(signal == SIGTERM ? kTerminateExit : kInterruptExit);
}

void Catch(int signal, struct sigaction* previous) {
  sigaction(signal, nullptr, previous);
  if (previous->sa_handler == SIG_IGN) return;  // e.g. a background job of a shell
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes under way go on
  sigaction(signal, &action, nullptr);
}
#endif

}  // namespace

InterruptCatch::InterruptCatch() {
  g_exitCode.store(0);
#ifdef _WIN32
  g_catching.store(true);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  Catch(SIGINT, &g_previousInterrupt);
  Catch(SIGTERM, &g_previousTerminate);
#endif
}

InterruptCatch::~InterruptCatch() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  g_catching.store(false);
#else
  sigaction(SIGINT, &g_previousInterrupt, nullptr);
  sigaction(SIGTERM, &g_previousTerminate, nullptr);
#endif
}

int InterruptExitCode() {
  return g_exitCode.load();
}

}  // namespace znsshot::host
