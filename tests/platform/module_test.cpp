// module_test.cpp: loading a module, finding its exports and its file, and module handles taken
// from addresses, as LoadLibrary and GetModuleHandleEx behave on Windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32.h"
#include "test_module/test_module_path.h"

namespace {

std::string ModuleFileName(HMODULE module) {
  char path[4096];
  const DWORD length = GetModuleFileNameA(module, path, sizeof(path));
  return std::string(path, length < sizeof(path) ? length : 0);
}

TEST(ModuleFileName, OfTheProgramIsItsFullPath) {
  const std::string path = ModuleFileName(nullptr);
  const std::string name = ZNSSHOT_TEST_PROGRAM_NAME;
  ASSERT_GT(path.size(), name.size());
  EXPECT_EQ(path.substr(path.size() - name.size()), name);
  EXPECT_TRUE(path[0] == '/' || path.substr(1, 2) == ":\\") << path;
  EXPECT_EQ(ModuleFileName(GetModuleHandleA(nullptr)), path);
}

// A cut name returns the buffer size. Windows 7 ends it with a zero in the last place, Wine (like
// Windows XP) writes a character there, so callers may rely on neither; nothing beyond is written.
TEST(ModuleFileName, IsCutToTheBufferSize) {
  const std::string path = ModuleFileName(nullptr);
  char buffer[6];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 4), path.substr(0, 4));
  EXPECT_EQ(buffer[5], 'x');
}

TEST(ModuleHandle, FromAnAddressInsideTheProgramIsTheProgram) {
  HMODULE fromAddress = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ModuleFileName), &fromAddress));
  EXPECT_NE(fromAddress, nullptr);
  EXPECT_EQ(fromAddress, GetModuleHandleA(nullptr));
}

TEST(ModuleLoading, FindsOnlyTheModulesOwnExportsAndUnloadsOnFree) {
  const std::string path = TestModulePath();
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr) << path;
  EXPECT_NE(module, GetModuleHandleA(nullptr));
  EXPECT_EQ(GetModuleHandleA(path.c_str()), module);
  EXPECT_EQ(ModuleFileName(module), path);

  FARPROC entry = GetProcAddress(module, "DllGetClassObject");
  ASSERT_NE(entry, nullptr);
  HMODULE owner = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(entry), &owner));
  EXPECT_EQ(owner, module);
  // Neither what the module uses from its runtime nor a name it lacks is one of its exports.
  EXPECT_EQ(GetProcAddress(module, "malloc"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "DllMissingEntry"), nullptr);

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
}

TEST(ModuleLoading, ReferencesAreCountedUntilTheLastFree) {
  const std::string path = TestModulePath();
  HMODULE first = LoadLibraryA(path.c_str());
  HMODULE second = LoadLibraryA(path.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleA(path.c_str()), first);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
}

TEST(ModuleLoading, AHandleTakenFromAnAddressHoldsAReferenceUnlessAskedNot) {
  const std::string path = TestModulePath();
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  const auto inside = reinterpret_cast<LPCSTR>(GetProcAddress(module, "DllCanUnloadNow"));
  HMODULE uncounted = nullptr;
  HMODULE counted = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, inside,
      &uncounted));
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, inside, &counted));
  EXPECT_EQ(uncounted, module);
  EXPECT_EQ(counted, module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleA(path.c_str()), module);
  EXPECT_TRUE(FreeLibrary(counted));
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
}

TEST(ModuleLoading, MissingFileGivesNoModule) {
  const std::string path = TestModulePath() + ".missing";
  EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr);
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
}

}  // namespace
