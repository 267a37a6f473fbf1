// debug_output_test.cpp: OutputDebugStringA as the capture fixture sees it; on Linux also the routing
// chosen by ZNSSHOT_DEBUG_OUTPUT.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "support/debug_capture.h"

#ifndef _WIN32
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#endif

namespace {

// Covers an empty text and one with percent signs. messages() must keep the empty text as an entry
// of its own, text() joins the entries with nothing between them, and "100%d %s" must arrive as
// plain characters, not as a format.
TEST(DebugOutput, TextArrivesUnchangedAndInOrder) {
  const std::vector<std::string> texts = {"[ZNSShot][Transform]\n", "[ZNSShot][Transform] Bad Pointer", "",
                                          "tab\tcr\rcrlf\r\n", "100%d %s"};
  DebugCapture capture;
  for (const std::string& text : texts) OutputDebugStringA(text.c_str());
  EXPECT_EQ(capture.messages(), texts);
  EXPECT_EQ(capture.text(),
            "[ZNSShot][Transform]\n[ZNSShot][Transform] Bad Pointertab\tcr\rcrlf\r\n100%d %s");
  // Emptying the capture must not end it: the text sent afterwards is still recorded, and stands
  // alone.
  capture.clear();
  EXPECT_TRUE(capture.messages().empty());
  OutputDebugStringA("after clear");
  EXPECT_EQ(capture.text(), "after clear");
}

// A text reaches each capture alive when it is sent, so "both " lands in the nested and the outer
// one, while "before" lands in neither.
TEST(DebugOutput, CaptureSeesOnlyItsOwnLifetimeAndNests) {
  OutputDebugStringA("before");
  DebugCapture outer;
  OutputDebugStringA("outer ");
  std::vector<std::string> inner;
  {
    DebugCapture nested;
    OutputDebugStringA("both ");
    // Copied out here because the nested capture is gone by the time the texts are compared.
    inner = nested.messages();
  }
  OutputDebugStringA("outer again");
  EXPECT_EQ(inner, std::vector<std::string>{"both "});
  EXPECT_EQ(outer.text(), "outer both outer again");
}

// Texts of different threads may interleave freely; what must hold is the order within each
// thread.
TEST(DebugOutput, TextsFromManyThreadsAreAllKeptInTheirOrder) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 200;
  DebugCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kMessages; ++i)
        OutputDebugStringA((std::to_string(t) + ":" + std::to_string(i)).c_str());
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The number due next from each thread. The arrivals "2:0", "0:0", "2:1" pass, while "2:1" ahead
  // of "2:0" fails. Together with the total of 800 this shows that no text was lost or doubled.
  std::vector<int> next(kThreads, 0);
  std::vector<std::string> messages = capture.messages();
  ASSERT_EQ(messages.size(), static_cast<size_t>(kThreads * kMessages));
  for (const std::string& message : messages) {
    int thread = std::stoi(message.substr(0, message.find(':')));
    EXPECT_EQ(message, std::to_string(thread) + ":" + std::to_string(next[thread]));
    ++next[thread];
  }
}

#ifndef _WIN32

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Gives each test a directory of its own, named by process id and test name so that parallel runs
// do not meet, and puts the routing variable back afterwards.
class DebugRoutingTest : public ::testing::Test {
 protected:
  DebugRoutingTest()
      : m_directory(std::filesystem::temp_directory_path() /
                    ("znsshot-debug-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(m_directory);
    // Copied into a string, since a later setenv may invalidate the pointer getenv returned.
    if (const char* previous = std::getenv(kVariable)) m_previous = previous;
  }
  ~DebugRoutingTest() override {
    // An unset variable is restored as unset, not as an empty value.
    if (m_previous) {
      setenv(kVariable, m_previous->c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
    std::filesystem::remove_all(m_directory);
  }

  static constexpr const char* kVariable = "ZNSSHOT_DEBUG_OUTPUT";
  const std::filesystem::path m_directory;
  std::optional<std::string> m_previous;
};

TEST_F(DebugRoutingTest, FileTargetIsAppendedToUnchanged) {
  const std::filesystem::path file = m_directory / "debug.log";
  {
    std::ofstream existing(file);
    existing << "kept\n";
  }
  setenv(kVariable, file.c_str(), 1);
  OutputDebugStringA("one ");
  OutputDebugStringA("two\n");
  // Read straight after the second call, so the text must have reached the file by the time
  // OutputDebugStringA returns.
  EXPECT_EQ(ReadWholeFile(file), "kept\none two\n");
}

TEST_F(DebugRoutingTest, StderrTargetWritesToStandardError) {
  setenv(kVariable, "stderr", 1);
  ::testing::internal::CaptureStderr();
  OutputDebugStringA("to stderr, no line end");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr, no line end");
}

TEST_F(DebugRoutingTest, NothingIsWrittenWithoutTargetOrWhileASinkIsInstalled) {
  unsetenv(kVariable);
  ::testing::internal::CaptureStderr();
  OutputDebugStringA("nowhere");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  const std::filesystem::path file = m_directory / "unused.log";
  setenv(kVariable, file.c_str(), 1);
  std::string seen;
  // A lambda without captures converts to the plain function pointer the sink holds, so the string
  // travels through the context pointer.
  PlatformDebugOutputSink previous = PlatformSetDebugOutputSink(
      {[](void* context, const char* text) { *static_cast<std::string*>(context) += text; }, &seen});
  OutputDebugStringA("to the sink");
  // The earlier sink goes back before the checks, as the installed one points at a local string.
  // The call hands back the sink it replaced, hence the context check below.
  PlatformDebugOutputSink replaced = PlatformSetDebugOutputSink(previous);
  EXPECT_EQ(seen, "to the sink");
  EXPECT_EQ(replaced.context, &seen);
  EXPECT_FALSE(std::filesystem::exists(file));
}

#endif  // !_WIN32

}  // namespace
