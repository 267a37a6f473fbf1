// drive_path_test.cpp: Windows file names given to the property page, as Linux paths: drive
// letters become drive folders, backslashes slashes.
#include "module/drive_path.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/temp_folder.h"

namespace znsshot {
namespace {

// Sets (or, for nullopt, removes) a variable while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(DrivePathTest, DriveLettersNameFoldersAndBackslashesBecomeSlashes) {
  ScopedVariable driveC("ZNSSHOT_DRIVE_C", "/drives/c");
  ScopedVariable driveD("ZNSSHOT_DRIVE_D", std::nullopt);
  ScopedVariable data("XDG_DATA_HOME", "/data");
  const struct {
    const char* name;
    const char* path;
    const char* drive;
  } cases[] = {
      {"c:\\dump1.bmp", "/drives/c/dump1.bmp", "/drives/c"},
      {"C:\\shots\\a.bmp", "/drives/c/shots/a.bmp", "/drives/c"},
      {"c:/shots/a.bmp", "/drives/c/shots/a.bmp", "/drives/c"},
      {"c:a.bmp", "/drives/c/a.bmp", "/drives/c"},
      // As on Windows, ".." stops at the drive's top: a name on a drive never leaves its folder.
      {"c:\\..\\..\\etc\\a.bmp", "/drives/c/etc/a.bmp", "/drives/c"},
      {"c:\\shots\\..\\.\\a.bmp", "/drives/c/a.bmp", "/drives/c"},
      {"c:..\\shots\\\\a.bmp", "/drives/c/shots/a.bmp", "/drives/c"},
      {"D:\\a.bmp", "/data/znsshot/drive_d/a.bmp", "/data/znsshot/drive_d"},
      {"/tmp/a.bmp", "/tmp/a.bmp", ""},
      {"shots\\a.bmp", "shots/a.bmp", ""},
      {"1:\\a.bmp", "1:/a.bmp", ""},
      {"c", "c", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(DriveFolderOf(c.name), c.drive) << c.name;
  }
}

TEST(DrivePathTest, WithoutSettingsADriveLiesUnderTheHomeFolder) {
  ScopedVariable driveC("ZNSSHOT_DRIVE_C", std::nullopt);
  ScopedVariable home("HOME", "/home/tester");
  // A relative data folder is ignored, as the XDG rules say, rather than taken from the host's folder.
  for (std::optional<std::string> dataHome : {std::optional<std::string>(), std::optional<std::string>(""),
                                              std::optional<std::string>("relative/data")}) {
    ScopedVariable data("XDG_DATA_HOME", dataHome);
    EXPECT_EQ(LocalFilePath("c:\\dump2.bmp"), "/home/tester/.local/share/znsshot/drive_c/dump2.bmp")
        << dataHome.value_or("(unset)");
  }
}

// A host started without HOME (a service, a cleaned environment) still gets the account's folder,
// not one under the file system's root.
TEST(DrivePathTest, WithoutHomeTheAccountsHomeFolderIsUsed) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  ASSERT_EQ(account->pw_dir[0], '/');
  const std::string expected = std::string(account->pw_dir) + "/.local/share/znsshot/drive_c/a.bmp";
  ScopedVariable driveC("ZNSSHOT_DRIVE_C", std::nullopt);
  ScopedVariable data("XDG_DATA_HOME", std::nullopt);
  for (std::optional<std::string> home :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("rel")}) {
    ScopedVariable homeVariable("HOME", home);
    EXPECT_EQ(LocalFilePath("c:\\a.bmp"), expected) << home.value_or("(unset)");
  }
}

TEST(DrivePathTest, MakeFoldersMakesEveryMissingLevelAndFailsOnAFileInTheWay) {
  testing::TempFolder folder;
  const std::string nested = folder.file("a/b/c");
  EXPECT_TRUE(MakeFolders(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(MakeFolders(nested)) << "already there";
  testing::WriteFileBytes(folder.file("file"), {1});
  EXPECT_FALSE(MakeFolders(folder.file("file")));
  EXPECT_FALSE(MakeFolders(folder.file("file/below")));
}

}  // namespace
}  // namespace znsshot
