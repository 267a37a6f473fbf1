// format_test.cpp: the bounded formatter on the Windows formats, field layout and truncation.
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

using FormatCall = size_t (*)(char* buffer, size_t capacity);

// The arguments differ in number and type from row to row, so a row holds a call and not its
// arguments. Lambdas without captures convert to the plain function pointer.
struct FormatCase {
  const char* expected;
  FormatCall format;
};

// Every row formats into the log's 1024-byte buffer.
const FormatCase kCases[] = {
    // 64-bit values after the Windows prefix, and 32-bit values beside them.
    {"-9223372036854775808", [](char* b, size_t n) { return FormatText(b, n, "%I64d", INT64_MIN); }},
    {"9223372036854775807", [](char* b, size_t n) { return FormatText(b, n, "%I64d", INT64_MAX); }},
    {"18446744073709551615", [](char* b, size_t n) { return FormatText(b, n, "%I64u", UINT64_MAX); }},
    {"-9223372036854775808 7", [](char* b, size_t n) { return FormatText(b, n, "%lld %d", INT64_MIN, 7); }},
    {"4294967295", [](char* b, size_t n) { return FormatText(b, n, "%u", 0xFFFFFFFFu); }},
    {"-2147483648", [](char* b, size_t n) { return FormatText(b, n, "%d", INT32_MIN); }},
    {"0X00000000", [](char* b, size_t n) { return FormatText(b, n, "0X%08X", 0u); }},
    {"0XDEADBEEF", [](char* b, size_t n) { return FormatText(b, n, "0X%08X", 0xDEADBEEFu); }},
    {"80004005", [](char* b, size_t n) { return FormatText(b, n, "%x", E_FAIL); }},
    // 'l' is LONG/DWORD, 32 bits on every target; I32, h, hh, z narrow or widen as on Windows.
    {"4294967295 -5", [](char* b, size_t n) { return FormatText(b, n, "%lu %ld", (LONG)-1, (LONG)-5); }},
    {"-1 ffffffff", [](char* b, size_t n) { return FormatText(b, n, "%I32d %I32x", -1, -1); }},
    {"4464 1", [](char* b, size_t n) { return FormatText(b, n, "%hd %hhu", 70000, 257); }},
    {"123456789012", [](char* b, size_t n) { return FormatText(b, n, "%zu", (size_t)123456789012ull); }},
    // Field layout.
    {"[   42]", [](char* b, size_t n) { return FormatText(b, n, "[%5d]", 42); }},
    {"[42   ]", [](char* b, size_t n) { return FormatText(b, n, "[%-5d]", 42); }},
    {"[-0042]", [](char* b, size_t n) { return FormatText(b, n, "[%05d]", -42); }},
    {"[+42] [ 42]", [](char* b, size_t n) { return FormatText(b, n, "[%+d] [% d]", 42, 42); }},
    {"[    -007]", [](char* b, size_t n) { return FormatText(b, n, "[%8.3d]", -7); }},
    {"[     007]", [](char* b, size_t n) { return FormatText(b, n, "[%08.3d]", 7); }},
    {"[]", [](char* b, size_t n) { return FormatText(b, n, "[%.0d]", 0); }},
    {"[    42] [42    ]", [](char* b, size_t n) { return FormatText(b, n, "[%*d] [%*d]", 6, 42, -6, 42); }},
    {"0xff 0XFF 0 17", [](char* b, size_t n) { return FormatText(b, n, "%#x %#X %#x %o", 255, 255, 0, 15); }},
    {"0000000000001234", [](char* b, size_t n) { return FormatText(b, n, "%p", (void*)0x1234); }},
    // Text.
    {"(null)", [](char* b, size_t n) { return FormatText(b, n, "%s", (const char*)nullptr); }},
    {"[    ab] [ab    ] [abc]",
     [](char* b, size_t n) { return FormatText(b, n, "[%6s] [%-6s] [%.*s]", "ab", "ab", 3, "abcdef"); }},
    {"A 100%", [](char* b, size_t n) { return FormatText(b, n, "%c 100%%", 'A'); }},
    // What cannot be typed is copied and takes no argument, not even a '*'.
    {"[%q] [%ls] [%*f] 7 50%",
     [](char* b, size_t n) { return FormatText(b, n, "[%q] [%ls] [%*f] %d 50%", 7); }},
    // Lines of the debug log, with the arguments the log passes.
    {"[ZNSShotBufferPool][copyBufferToARGB] index:-1, hr = 80004005\n",
     [](char* b, size_t n) {
       // E_FAIL is a negative 32-bit value, and %x prints its bits as 80004005 without a sign.
       return FormatText(b, n, "[ZNSShotBufferPool][copyBufferToARGB] index:%d, hr = %x\n", -1, E_FAIL);
     }},
    {"[ZNSShot][SnapShot2] 0X0012FF40 (width,height)=(640,480) , RequestTime = -1 \n",
     [](char* b, size_t n) {
       // The casts fix the width of each argument to what its conversion reads: 32 bits for %X and
       // %u, 64 bits for %I64d.
       return FormatText(b, n, "[ZNSShot][SnapShot2] 0X%08X (width,height)=(%u,%u) , RequestTime = %I64d \n",
                         (DWORD)0x0012FF40, (LONG)640, (LONG)480, (INT64)-1);
     }},
    {"[ZNSShotBuffer][setBuffer] OUT, segment:0, start:-1, end:-1, start_new:333333, end_new:666666, "
     "dur:333333\n",
     [](char* b, size_t n) {
       // Six 64-bit values in a row: if one were read at the wrong width, the fields after it
       // would come out wrong too.
       return FormatText(b, n,
                         "[ZNSShotBuffer][setBuffer] OUT, segment:%I64d, start:%I64d, end:%I64d, "
                         "start_new:%I64d, end_new:%I64d, dur:%I64d\n",
                         (INT64)0, (INT64)-1, (INT64)-1, (INT64)333333, (INT64)666666, (INT64)333333);
     }},
    {"[VIduz] enter SnapShotContinue( ): PhotoCount : 3 ,StartTime: 10000000 , IntervalFrameTime: 333333 \n",
     [](char* b, size_t n) {
       return FormatText(b, n,
                         "[VIduz] enter SnapShotContinue( ): PhotoCount : %d ,StartTime: %u , "
                         "IntervalFrameTime: %u \n",
                         (LONG)3, (DWORD)10000000, (DWORD)333333);
     }},
};

TEST(FormatText, FormatsEachCase) {
  for (const FormatCase& c : kCases) {
    // Adds the expected text to a failure message, since the checks below are the same for every
    // row.
    SCOPED_TRACE(c.expected);
    // Left unset on purpose of the check: EXPECT_STREQ can match only if the formatter writes the
    // terminating null itself.
    char buffer[1024];
    const size_t length = c.format(buffer, sizeof buffer);
    EXPECT_STREQ(c.expected, buffer);
    // The returned length leaves out the terminating null.
    EXPECT_EQ(strlen(c.expected), length);
  }
}

// A buffer with guard bytes behind it: nothing past `capacity` may change.
class GuardedBuffer {
 public:
  // Usable part and guard get the same non-zero fill, so a null in the buffer can only come from
  // the formatter.
  explicit GuardedBuffer(size_t capacity) : m_capacity(capacity), m_bytes(capacity + kGuard, kFill) {}
  char* data() { return m_bytes.data(); }
  // Reads up to the first null, so call it only after formatting with a capacity of at least 1.
  // With capacity 0 no terminator is written.
  std::string Text() const { return std::string(m_bytes.data()); }
  // Compares each byte from m_capacity on with the fill. The fill is the letter Z in ASCII, so a
  // test text should not contain it, or a stray copy would look like an untouched byte.
  bool GuardIntact() const {
    for (size_t i = m_capacity; i < m_bytes.size(); ++i) {
      if (m_bytes[i] != kFill) return false;
    }
    return true;
  }

 private:
  // The guard belongs to the same vector, so an overrun of up to 16 bytes stays in owned memory
  // and can be checked afterwards.
  static constexpr size_t kGuard = 16;
  static constexpr char kFill = '\x5A';
  size_t m_capacity;
  std::vector<char> m_bytes;
};

// Capacity counts the terminating null, so at most capacity - 1 characters fit. The full text has
// 10 + 1 + 6 = 17 characters, which makes 18 the smallest capacity that holds all of it.
TEST(FormatText, CutsAtCapacityAndNeverWritesPastIt) {
  struct CutCase {
    size_t capacity;
    const char* expected;
  };
  // "0X%08X" of 0xDEADBEEF, then a padded number: the cut may fall in a literal, a conversion or padding.
  const char* kFormat = "0X%08X|%6d";
  // Capacity 5 keeps four characters and cuts inside the hex digits, 11 stops just before the bar,
  // 14 keeps two of the four padding blanks, and 17 loses only the last digit.
  const CutCase kCuts[] = {{1, ""},
                           {2, "0"},
                           {5, "0XDE"},
                           {11, "0XDEADBEEF"},
                           {14, "0XDEADBEEF|  "},
                           {17, "0XDEADBEEF|    4"},
                           {18, "0XDEADBEEF|    42"},
                           {64, "0XDEADBEEF|    42"}};
  for (const CutCase& c : kCuts) {
    SCOPED_TRACE(c.capacity);
    GuardedBuffer buffer(c.capacity);
    const size_t length = FormatText(buffer.data(), c.capacity, kFormat, 0xDEADBEEFu, 42);
    EXPECT_EQ(c.expected, buffer.Text());
    // The result is the length of the cut text, unlike snprintf, which returns the length the full
    // text would have had. Capacity 5 gives 4, not 17.
    EXPECT_EQ(strlen(c.expected), length);
    EXPECT_TRUE(buffer.GuardIntact());
  }
}

// With capacity 0 there is no room even for the terminating null.
TEST(FormatText, CapacityZeroWritesNothing) {
  // All 16 bytes are guard here, so a lone terminator at the first byte would be noticed.
  GuardedBuffer buffer(0);
  EXPECT_EQ(0u, FormatText(buffer.data(), 0, "%s", "text"));
  EXPECT_TRUE(buffer.GuardIntact());
  // A null buffer is accepted with capacity 0. The result is 0 and not the 1 character that the
  // number needs, so this call cannot be used to measure a text.
  EXPECT_EQ(0u, FormatText(nullptr, 0, "%d", 1));
}

TEST(FormatText, OverlongResultIsCutToTheLogBuffer) {
  const std::string longText(3000, 'x');
  GuardedBuffer buffer(1024);
  // The buffer is already full inside %s. The conversions after it, one with a huge field width,
  // must add nothing to the text or the length.
  const size_t length =
      FormatText(buffer.data(), 1024, "[%s] %I64d %999999999d", longText.c_str(), INT64_MIN, 1);
  EXPECT_EQ(1023u, length);
  // The bracket and 1022 of the 3000 letters make 1023 characters, and the null takes the last
  // byte.
  EXPECT_EQ("[" + std::string(1022, 'x'), buffer.Text());
  EXPECT_TRUE(buffer.GuardIntact());
}

TEST(FormatText, VaListFormMatches) {
  // A va_list can only be made inside a function with an ellipsis, so this lambda plays the part
  // of a caller that forwards its own arguments to FormatTextV.
  auto viaList = [](char* buffer, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Kept in a local, because va_end has to run in this same function before it returns.
    const size_t length = FormatTextV(buffer, capacity, format, args);
    va_end(args);
    return length;
  };
  char buffer[64];
  // 19 digits, a blank, 10 characters of hex, a blank and 2 letters make 33. The arguments mix
  // 64-bit, 32-bit and pointer types to show that the list is read in step with the format.
  EXPECT_EQ(33u, viaList(buffer, sizeof buffer, "%I64d 0X%08X %s", INT64_MAX, 0xABCu, "ok"));
  EXPECT_STREQ("9223372036854775807 0X00000ABC ok", buffer);
}

}  // namespace
