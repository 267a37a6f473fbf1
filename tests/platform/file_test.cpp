// file_test.cpp: files written and read back through handles, and the errors of CreateFileA.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Part of the folder name, so that two runs of the test program at the same time do not delete
// each other's files.
DWORD ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<DWORD>(getpid());
#endif
}

class FileTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test while that test is current, so
  // current_test_info() is set here and each test gets a folder of its own.
  FileTest()
      : m_folder(std::filesystem::temp_directory_path() /
                 ("znsshot-file-" + std::to_string(ProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(m_folder);
  }
  ~FileTest() override {
    // With an error_code, remove_all reports a failure instead of throwing. An exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  std::string path(const char* name) const { return (m_folder / name).string(); }

  // Share mode 0 asks for exclusive use, so a test closes its handle before it opens the same path
  // again.
  static HANDLE create(const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  // ASSERT_TRUE returns from this helper only, not from the test that called it.
  static void writeAll(HANDLE file, const std::vector<BYTE>& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
  }

  static std::vector<BYTE> readAll(const std::string& path) {
    HANDLE file = create(path, GENERIC_READ, OPEN_EXISTING);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<BYTE> content;
    BYTE chunk[1000];
    DWORD got = 0;
    // A successful read of 0 bytes marks the end. A failed read also stops the loop and then shows
    // up as short content in the caller's comparison. The 12359 bytes of the first test take
    // twelve full chunks, one of 359 bytes and one empty read.
    while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0)
      content.insert(content.end(), chunk, chunk + got);
    CloseHandle(file);
    return content;
  }

  const std::filesystem::path m_folder;
};

std::vector<BYTE> Pattern(size_t size) {
  std::vector<BYTE> bytes(size);
  // 31 is odd, so the values 7, 38, 69 and so on repeat only after 256 bytes. A byte depends on
  // its index alone, so a shorter pattern is the beginning of a longer one.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 31 + 7);
  return bytes;
}

TEST_F(FileTest, WrittenBytesReadBackAndDeleteRemovesTheFile) {
  const std::string name = path("dump1.bmp");
  const std::vector<BYTE> bytes = Pattern(54 + 3 * 4096 + 17);
  HANDLE file = create(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Two writes on one handle: the second must go on at byte 54, where the first stopped.
  writeAll(file, std::vector<BYTE>(bytes.begin(), bytes.begin() + 54));
  writeAll(file, std::vector<BYTE>(bytes.begin() + 54, bytes.end()));
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ(readAll(name), bytes);

  ASSERT_TRUE(DeleteFileA(name.c_str()));
  // Cleared so that the code checked below can only come from the failed open.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(create(name, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileTest, CreateAlwaysReplacesAnExistingFile) {
  const std::string name = path("replaced.bin");
  HANDLE file = create(name, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  writeAll(file, Pattern(500));
  CloseHandle(file);

  file = create(name, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The open succeeds for a new and for an existing file, and only the last error tells them
  // apart. It has to be read before another call changes it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Pattern(10) equals the first ten bytes of Pattern(500), so only the length can reveal old
  // content left behind.
  writeAll(file, Pattern(10));
  CloseHandle(file);
  EXPECT_EQ(readAll(name), Pattern(10)) << "the longer old content was not cut";
}

TEST_F(FileTest, ReadingAtTheEndGivesNothingAndWritingNeedsWriteAccess) {
  const std::string name = path("small.bin");
  HANDLE file = create(name, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  writeAll(file, Pattern(3));
  CloseHandle(file);

  file = create(name, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  BYTE buffer[8];
  // 99 is a count the call cannot give for an 8-byte buffer, so the check proves that it was set.
  DWORD got = 99;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &got, nullptr));
  EXPECT_EQ(got, 3u);
  // Reading at the end succeeds with a count of 0. The loop in readAll relies on this.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &got, nullptr));
  EXPECT_EQ(got, 0u);
  DWORD written = 99;
  // The handle has read access only. The refused write must still reset the count from 99 to 0.
  EXPECT_FALSE(WriteFile(file, buffer, 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
  CloseHandle(file);
}

TEST_F(FileTest, FailuresSetTheLastError) {
  const std::string existing = path("existing.bin");
  // Closed at once, so that CREATE_NEW below fails because the file exists and not because it is
  // still open.
  CloseHandle(create(existing, GENERIC_WRITE, CREATE_ALWAYS));
  struct Case {
    const char* what;
    std::string path;
    DWORD disposition;
    DWORD error;
  };
  for (const Case& c :
       {Case{"missing file", path("missing.bin"), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        Case{"missing folder", path("no-such-folder/x.bin"), CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        Case{"new over existing", existing, CREATE_NEW, ERROR_FILE_EXISTS}}) {
    // Reset in each round, or a code left by the previous case could pass for this one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(create(c.path, GENERIC_WRITE, c.disposition), INVALID_HANDLE_VALUE) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(DeleteFileA(path("missing.bin").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
