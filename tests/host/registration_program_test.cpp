// registration_program_test.cpp: `znsshot register` as users run it on Linux: many at once, and into a
// registry file it cannot read whole.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/temp_folder.h"
#include "program_run.h"
#include "support/temp_registry.h"

namespace znsshot::testing {
namespace {

constexpr char kOurs[] = "* {57975C36-4EB0-4FC2-8344-BAC80A21C812}  Zenfor DuzaVoziRAV Filter";

std::string TextOf(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class RegistrationProgramTest : public ::testing::Test {
 protected:
  // Each run gets a folder of its own for its output, so that runs may overlap.
  ProgramResult Run(const std::vector<std::string>& arguments, const std::string& scratch = "run") {
    const std::string scratchFolder = m_folder.file(scratch);
    std::filesystem::create_directories(scratchFolder);
    return RunProgram(ZNSSHOT_PROGRAM, arguments, scratchFolder);
  }
  std::string MachineHive() const { return m_registry.directory() + "/machine.reg"; }

  TempRegistry m_registry;  // the program inherits it
  TempFolder m_folder;
};

// Every run succeeds, a reader listing the filters meanwhile always finds the filter registered,
// and the hive ends as one registration leaves it.
TEST_F(RegistrationProgramTest, TwentyAtOnceAllSucceedAndAReaderAlwaysSeesTheFilter) {
  constexpr int kRuns = 20;
  const ProgramResult first = Run({"register"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string registered = TextOf(ReadFileBytes(MachineHive()));

  std::atomic<bool> registering = true;
  int reads = 0;
  std::vector<std::string> badReads;
  std::thread reader([&] {
    while (registering) {
      const ProgramResult listed = Run({"filters"}, "reader");
      ++reads;
      if (listed.exitCode != 0 || listed.out.find(kOurs) == std::string::npos)
        badReads.push_back(listed.out + listed.err);
    }
  });
  std::vector<ProgramResult> results(kRuns);
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.emplace_back([&, i] { results[size_t(i)] = Run({"register"}, "register-" + std::to_string(i)); });
  for (std::thread& run : runs) run.join();
  registering = false;
  reader.join();

  for (const ProgramResult& result : results) EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_GT(reads, 0);
  EXPECT_TRUE(badReads.empty()) << badReads.size() << " of " << reads << " reads, the first:\n"
                                << (badReads.empty() ? "" : badReads.front());
  EXPECT_TRUE(TextOf(ReadFileBytes(MachineHive())) == registered)
      << "the hive differs from one registration's";
}

// Registering and unregistering refuse a hive that cannot be read whole, say which file and line,
// and leave it byte for byte.
TEST_F(RegistrationProgramTest, ADamagedHiveIsRefusedByFileAndLineAndLeftAsItIs) {
  const std::string damaged =
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"Keep\"=\"me\"\n"
      "[HKEY_CURRENT_USER\\Software]\n"
      "[HKEY_LOCAL_MACHINE\\Software\\After]\n\"Keep\"=\"me too\"\n";
  std::filesystem::create_directories(m_registry.directory());
  WriteFileBytes(MachineHive(), std::vector<unsigned char>(damaged.begin(), damaged.end()));
  for (const char* command : {"register", "unregister"}) {
    SCOPED_TRACE(command);
    const ProgramResult result = Run({command});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("the registry file " + MachineHive() +
                              ", line 5, cannot be read, so it was left as it is (0x800703F7)"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(TextOf(ReadFileBytes(MachineHive())) == damaged) << "the hive was rewritten";
  }
}

}  // namespace
}  // namespace znsshot::testing
