// program_run.h: runs the built znsshot program as a user does and collects what it says.
#pragma once

#include <string>
#include <vector>

namespace znsshot::testing {

struct ProgramResult {
  int exitCode = -1;  // -1: it could not be started or did not end normally
  std::string out;
  std::string err;
};

// The program with these arguments; its standard output and error go through files in
// `scratchFolder`, which they are removed from after (a process the program started may keep them
// a while longer). On Windows the program is started with CreateProcess (under Wine, a Windows
// process of its own); elsewhere with posix_spawn. The environment is the test's.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& scratchFolder, bool outputIsText = true);

#ifndef _WIN32
// As RunProgram, with the standard error (and with outputToo the standard output) on a terminal of
// its own (a pseudo-terminal), whose text comes back in err. With a signal, the program gets it
// once `mark` has shown on the terminal.
ProgramResult RunProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& scratchFolder, bool outputToo = false,
                                   const std::string& mark = "", int signal = 0);

// As RunProgram, with the standard output into a pipe that the test reads while the program runs.
ProgramResult RunProgramIntoPipe(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& scratchFolder);

// As RunProgram, with the standard output going to `output` (a device such as /dev/full); out stays
// empty.
ProgramResult RunProgramWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& output, const std::string& scratchFolder);
#endif

#ifndef _WIN32
// As RunProgram, with the standard output a pipe read as the program writes: once `mark` has come
// through it, the program gets `signal`. A program that ends first is not signalled.
ProgramResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& scratchFolder, const std::string& mark, int signal);
#endif

// The program's path as the test's system names it (a Unix path becomes a Z: drive path on Windows).
std::string NativePath(const std::string& path);

}  // namespace znsshot::testing
