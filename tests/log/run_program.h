// run_program.h: runs a program that sits beside the test program and returns its exit code.
#pragma once

#include <string>

// -1 when it could not be started or did not exit normally.
int RunSiblingProgram(const std::string& fileName, const std::string& argument);
