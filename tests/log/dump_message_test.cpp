// dump_message_test.cpp: what DumpMessage and the always-on path hand to the debugger output.
#include "log/dump_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/debug_capture.h"

namespace {

// Checks the text that DumpMessage and DumpMessageAlways send to the debugger output, as gathered
// by a DebugCapture that lives as long as the test. The tests set the global g_bDumpMsg
// themselves, and the fixture's destructor puts it back to FALSE so that no test leaves the log on
// for the next.
class DumpMessageTest : public ::testing::Test {
 protected:
  ~DumpMessageTest() override { g_bDumpMsg = FALSE; }
  DebugCapture m_capture;
};

TEST_F(DumpMessageTest, SwitchedOffWritesNothing) {
  g_bDumpMsg = FALSE;
  DumpMessage("[ZNSShot][Transform]\n");
  EXPECT_TRUE(m_capture.messages().empty());
}

TEST_F(DumpMessageTest, FormatsTheFiltersConversionsAndAddsNothing) {
  g_bDumpMsg = TRUE;
  DumpMessage("[ZNSShotBufferPool][addBuffer] to index:%d (Max:%d)\n", 2, -1);
  DumpMessage("[ZNSShot][ZNSShot] 0X%08X \n", 0xBEEFu);
  // The smallest 64-bit value and 2 to the power 40, 1099511627776, would both come out wrong if
  // only 32 bits were read.
  DumpMessage("time:%I64d, %I64d", INT64_MIN, INT64{1} << 40);
  DumpMessage("[ZNSShotBufferPool][copyBufferToARGB] index:%d, hr = %x\n", -1, static_cast<unsigned>(E_FAIL));
  DumpMessage("%u", 4294967295u);
  DumpMessage("no arguments, no line end");
  EXPECT_EQ(m_capture.messages(),
            (std::vector<std::string>{"[ZNSShotBufferPool][addBuffer] to index:2 (Max:-1)\n",
                                      "[ZNSShot][ZNSShot] 0X0000BEEF \n",
                                      "time:-9223372036854775808, 1099511627776",
                                      "[ZNSShotBufferPool][copyBufferToARGB] index:-1, hr = 80004005\n",
                                      "4294967295", "no arguments, no line end"}));
}

TEST_F(DumpMessageTest, OverlongTextIsCutToTheBuffer) {
  g_bDumpMsg = TRUE;
  const std::string longText(3000, 'x');
  DumpMessage("%s", longText.c_str());
  ASSERT_EQ(m_capture.messages().size(), 1u);
  // 1023 characters and a terminating zero make 1024, so 1977 of the 3000 are dropped, still in
  // one message.
  EXPECT_EQ(m_capture.messages()[0], std::string(1023, 'x'));
}

TEST_F(DumpMessageTest, AlwaysOnLinesIgnoreTheSwitch) {
  for (BOOL on : {FALSE, TRUE}) {
    SCOPED_TRACE(on);
    g_bDumpMsg = on;
    // Clearing here lets the second pass see its own line alone.
    m_capture.clear();
    DumpMessageAlways("[ZNSShot][Transform] Bad Pointer");
    EXPECT_EQ(m_capture.messages(), std::vector<std::string>{"[ZNSShot][Transform] Bad Pointer"});
  }
}

}  // namespace
