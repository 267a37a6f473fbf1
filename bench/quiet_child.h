// quiet_child.h: a command the benchmarks run as a child process, its output discarded, with its
// exit code and its own peak memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace znsshot::bench {

struct ChildRun {
  int exitCode = -1;       // -1: it could not be started or did not end normally
  long peakKilobytes = 0;  // the child's peak resident size (getrusage's ru_maxrss)
};

inline ChildRun RunQuietChild(const std::vector<std::string>& command) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  ChildRun run;
  if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return run;
  run.exitCode = WEXITSTATUS(status);
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

}  // namespace znsshot::bench
