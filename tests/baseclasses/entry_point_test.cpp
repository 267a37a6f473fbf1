// entry_point_test.cpp: the module entry point runs each template's initialisation routine with
// TRUE when the module is loaded, before any object exists, and with FALSE when it is unloaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/guid_text.h"
#include "probe_module_fixture.h"

namespace {

std::string LoadLine(REFCLSID clsid) {
  return "load " + PlatformGuidToString(clsid);
}
std::string UnloadLine(REFCLSID clsid) {
  return "unload " + PlatformGuidToString(clsid);
}

void SetProcessVariable(const char* name, const char* value) {
#ifdef _WIN32
  SetEnvironmentVariableA(name, value);
#else
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

// The module appends to this file while it loads and unloads, when nothing of the test can look.
class InitLogFile {
 public:
  InitLogFile()
      : m_path(std::filesystem::temp_directory_path() /
               ("probe_init_" + std::to_string(std::random_device{}()) + ".log")) {
    std::filesystem::remove(m_path);
    SetProcessVariable(PROBE_INIT_LOG_VARIABLE, m_path.string().c_str());
  }
  ~InitLogFile() {
    SetProcessVariable(PROBE_INIT_LOG_VARIABLE, nullptr);
    std::filesystem::remove(m_path);
  }

  std::string Text() const {
    std::ifstream file(m_path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path m_path;
};

TEST(EntryPointTest, InitialisationRoutinesRanWithTrueBeforeTheFirstObject) {
  LoadedProbeModule module;
  ASSERT_NE(module.Handle(), nullptr);
  ComPtr<IProbe> object;
  ASSERT_EQ(module.Create(CLSID_ProbeObject, IID_IProbe, &object), S_OK);
  // The object copied the record when it was made.
  EXPECT_EQ(EventsOf(object.Get()), LoadLine(CLSID_ProbeObject) + ";" + LoadLine(CLSID_ProbePage) + ";");
}

TEST(EntryPointTest, LoadAndUnloadRunEveryInitialisationRoutine) {
  InitLogFile log;
  {
    LoadedProbeModule module;
    ASSERT_NE(module.Handle(), nullptr);
    EXPECT_EQ(log.Text(), LoadLine(CLSID_ProbeObject) + "\n" + LoadLine(CLSID_ProbePage) + "\n");
  }
  EXPECT_EQ(log.Text(), LoadLine(CLSID_ProbeObject) + "\n" + LoadLine(CLSID_ProbePage) + "\n" +
                            UnloadLine(CLSID_ProbeObject) + "\n" + UnloadLine(CLSID_ProbePage) + "\n");
}

}  // namespace
