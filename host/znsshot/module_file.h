// module_file.h: where the filter's module sits: beside the program.
#pragma once

#include <string>

namespace znsshot::host {

// The folder of the running program, with its trailing separator.
std::string ProgramFolder();

// The module's full name beside the program: znsshot.ax on Windows, libznsshot.so on Linux.
std::string ModuleBesideProgram();

}  // namespace znsshot::host
