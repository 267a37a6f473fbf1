// ffmpeg_tool.h: Debian's ffmpeg program, to make test videos and to be the reference decoder (Linux).
#pragma once

#include <string>
#include <vector>

#include "program_run.h"

namespace znsshot::testing {

// Runs ffmpeg quietly with `arguments` (after "-v error -y"); false with what it said.
inline bool RunFfmpeg(const std::vector<std::string>& arguments, const std::string& scratchFolder,
                      std::string* error) {
  std::vector<std::string> all = {"-nostdin", "-v", "error", "-y"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ProgramResult result = RunProgram("/usr/bin/ffmpeg", all, scratchFolder);
  *error = "ffmpeg " + std::to_string(result.exitCode) + ": " + result.err;
  return result.exitCode == 0;
}

}  // namespace znsshot::testing
