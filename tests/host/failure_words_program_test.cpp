// failure_words_program_test.cpp: a failure reads the same in every part of the program, in words
// with its code after them (Linux, where the system's devices and registry folder can be chosen).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/temp_folder.h"
#include "program_run.h"
#include "support/temp_registry.h"

namespace znsshot::testing {
namespace {

class FailureWordsTest : public ::testing::Test {
 protected:
  FailureWordsTest() { std::filesystem::create_directories(m_scratch); }

  TempRegistry m_registry;
  TempFolder m_folder;
  const std::string m_scratch = m_folder.file("run");
};

// /dev/full takes nothing: every format's picture meets the same full disk.
TEST_F(FailureWordsTest, AFullDiskReadsTheSameForEveryPictureFormat) {
  const std::string expected =
      "cannot write the picture to the standard output: the disk is full (0x80070070)";
  for (const char* format : {"bmp", "png", "jpg", "webp"}) {
    SCOPED_TRACE(format);
    const ProgramResult result = RunProgramWithOutput(
        ZNSSHOT_PROGRAM, {"snap", "-o", "-", "--format", format}, "/dev/full", m_scratch);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "znsshot: " + expected + "\n");
  }
}

// A registry folder that cannot be made: each command that writes the registry fails in words, not
// as a bare code.
TEST_F(FailureWordsTest, ARegistryThatCannotBeWrittenIsSaidInWords) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"register"}, "failed: a registry file cannot be written (0x800703F5)"},
      {{"log", "on"},
       "under HKEY_CURRENT_USER\\Software\\Zenfor\\ZNSSHOT\\: a registry file cannot be written "
       "(0x800703F5)"},
  };
  const std::string previous = m_registry.directory();
  setenv("ZNSSHOT_REGISTRY_DIR", "/dev/null/registry", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const ProgramResult result = RunProgram(ZNSSHOT_PROGRAM, c.arguments, m_scratch);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  setenv("ZNSSHOT_REGISTRY_DIR", previous.c_str(), 1);
}

}  // namespace
}  // namespace znsshot::testing
