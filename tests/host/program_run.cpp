// program_run.cpp: starting a program with its output in files, on both targets.
#include "program_run.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it passes the test's environment on to
// posix_spawn.
extern char** environ;
#endif

namespace znsshot::testing {
namespace {

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
// One argument as the C runtime's parser reads it back.
std::string Quoted(const std::string& argument) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special to the parser only before a quote. There they are doubled and one
    // more escapes the quote, so one backslash and a quote become three backslashes and a quote;
    // before other characters they stay as they are.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled to keep them from escaping it.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

HANDLE CreateOutputFile(const std::string& path) {
  // The handle must be inheritable, or the program could not use it as its standard stream.
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  // The sharing flags let the file be read and removed while another process still has it open.
  // CREATE_ALWAYS empties one left from before.
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

#ifndef _WIN32
// Where one of the program's streams goes: a path opened with flags, or a descriptor of the test's.
struct StreamTarget {
  std::string path;
  int flags = O_WRONLY | O_CREAT | O_TRUNC;
  // When 0 or more, it wins over path and flags. {outPath} alone leaves it at -1, so the path is
  // opened.
  int descriptor = -1;
};

// Starts the program with its standard output and error at the targets; its process id, or -1.
pid_t Start(const std::string& program, const std::vector<std::string>& arguments, const StreamTarget& out,
            const StreamTarget& err) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings in words, so words must not change from here until the program is
  // started.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Counts through descriptors 1 and 2, so the order of out and err in the loop matters.
  int number = 1;
  for (const StreamTarget* target : {&out, &err}) {
    if (target->descriptor >= 0)
      posix_spawn_file_actions_adddup2(&actions, target->descriptor, number);
    else
      posix_spawn_file_actions_addopen(&actions, number, target->path.c_str(), target->flags, 0644);
    ++number;
  }
  pid_t pid = 0;
  // The path is used as given, without a search through PATH. Errors come back as the return
  // value, not in errno.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The exit code of a started program, or -1.
int Wait(pid_t pid) {
  int status = 0;
  // A negative id is sorted out before waitpid, which would take -1 as any child. A program ended
  // by a signal gives -1 as well.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int Spawn(const std::string& program, const std::vector<std::string>& arguments, const StreamTarget& out,
          const StreamTarget& err) {
  return Wait(Start(program, arguments, out, err));
}
#endif

}  // namespace

std::string NativePath(const std::string& path) {
#ifdef _WIN32
  // Only absolute Unix paths change: /tmp/a.exe becomes Z:\tmp\a.exe.
  if (path.empty() || path[0] != '/') return path;
  std::string native = "Z:" + path;
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return native;
#else
  return path;
#endif
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& scratchFolder, bool outputIsText) {
  const std::string outPath = scratchFolder + "/program.out";
  const std::string errPath = scratchFolder + "/program.err";
  ProgramResult result;
#ifdef _WIN32
  std::string commandLine = Quoted(NativePath(program));
  for (const std::string& argument : arguments) commandLine += " " + Quoted(argument);
  HANDLE out = CreateOutputFile(outPath);
  HANDLE err = CreateOutputFile(errPath);
  // The arguments are UTF-8, as the program takes them whatever the system's code page.
  std::wstring wideCommandLine(MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, nullptr, 0), L'\0');
  // The first call counted the terminating null because of the -1, so the buffer has room for it.
  // CreateProcessW may write into the command line, hence a buffer of its own.
  MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, wideCommandLine.data(),
                      static_cast<int>(wideCommandLine.size()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  // With no application name, the program is taken from the first quoted word. Handle inheritance
  // is switched on for the two output files.
  const BOOL started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                       CreateProcessW(nullptr, wideCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  // The program holds its own copies by now, so the test's are closed whether or not it started.
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
#else
  result.exitCode = Spawn(program, arguments, {outPath}, {errPath});
#endif
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
#ifdef _WIN32
  // Text as a reader sees it: the C runtime's line ends become plain ones; bytes stay as they are.
  if (outputIsText) std::erase(result.out, '\r');
  std::erase(result.err, '\r');
#endif
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

#ifndef _WIN32
// What goes to output is neither read back nor removed, since it may be a device.
ProgramResult RunProgramWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& output, const std::string& scratchFolder) {
  const std::string errPath = scratchFolder + "/program.err";
  ProgramResult result;
  result.exitCode = Spawn(program, arguments, {output}, {errPath});
  result.err = ReadText(errPath);
  std::remove(errPath.c_str());
  return result;
}

ProgramResult RunProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& scratchFolder, bool outputToo, const std::string& mark,
                                   int signal) {
  ProgramResult result;
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  // Access must be granted and the lock taken off before the program's side can be opened by the
  // name from ptsname.
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return result;
  const std::string outPath = scratchFolder + "/program.out";
  const StreamTarget onTerminal{ptsname(terminal), O_RDWR | O_NOCTTY};
  // With outputToo both streams share the terminal, and their text arrives mixed in err.
  const pid_t pid = Start(program, arguments, outputToo ? onTerminal : StreamTarget{outPath}, onTerminal);
  // The terminal is read while the program runs: one that filled it (a long report) would wait on it.
  char buffer[4096];
  bool signalled = false;
  const auto readWaiting = [&](int waitMs) {
    pollfd ready = {terminal, POLLIN, 0};
    // Only the first poll waits; later rounds use 0 and just drain what is there. The program's
    // end is then looked for again without delay.
    while (poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
      const ssize_t length = read(terminal, buffer, sizeof buffer);
      if (length <= 0) break;
      result.err.append(buffer, static_cast<size_t>(length));
      waitMs = 0;
    }
    // The whole text so far is searched, so a mark split between two reads is still found.
    if (signal != 0 && !signalled && result.err.find(mark) != std::string::npos) {
      kill(pid, signal);
      signalled = true;
    }
  };
  int status = 0;
  pid_t ended = 0;
  while (pid > 0 && (ended = waitpid(pid, &status, WNOHANG)) == 0) readWaiting(50);
  // Picks up what the program wrote between the last read and its end.
  readWaiting(0);
  if (pid > 0 && ended == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  close(terminal);
  result.out = ReadText(outPath);
  std::remove(outPath.c_str());
  return result;
}

ProgramResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& scratchFolder, const std::string& mark, int signal) {
  ProgramResult result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return result;
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string errPath = scratchFolder + "/program.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  // Otherwise the program would hold a reading end of its own output pipe and never see that the
  // reader had gone.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The loop below ends when no writing end is open; the test's own copy would keep it waiting for
  // good.
  close(pipeEnds[1]);
  if (spawned == 0) {
    bool signalled = false;
    char buffer[4096];
    ssize_t length = 0;
    while ((length = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
      result.out.append(buffer, static_cast<size_t>(length));
      // Looks through everything received, as a mark may come in pieces, and signals once. Reading
      // goes on afterwards to collect what the program says while it ends.
      if (!signalled && result.out.find(mark) != std::string::npos) {
        kill(pid, signal);
        signalled = true;
      }
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  }
  close(pipeEnds[0]);
  result.err = ReadText(errPath);
  std::remove(errPath.c_str());
  return result;
}

ProgramResult RunProgramIntoPipe(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& scratchFolder) {
  ProgramResult result;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return result;  // the program gets its end through dup2 alone
  const std::string errPath = scratchFolder + "/program.err";
  // The descriptor decides here, so the empty path and the 0 flags go unused.
  const pid_t pid = Start(program, arguments, {"", 0, ends[1]}, {errPath});
  // Must come before the reading, which sees the end only when the last writing end is closed. If
  // the start failed, the loop then ends at once and Wait turns the -1 into the exit code.
  close(ends[1]);
  char buffer[65536];
  for (ssize_t length; (length = read(ends[0], buffer, sizeof buffer)) > 0;) {
    result.out.append(buffer, static_cast<size_t>(length));
  }
  close(ends[0]);
  // Waiting comes after the reading: a program blocked on a full pipe would not end while the test
  // only waited.
  result.exitCode = Wait(pid);
  result.err = ReadText(errPath);
  std::remove(errPath.c_str());
  return result;
}
#endif

}  // namespace znsshot::testing
