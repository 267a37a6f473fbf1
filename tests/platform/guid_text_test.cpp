// guid_text_test.cpp: the braced registry text of a GUID, written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/guid_text.h"

namespace {

struct GuidText {
  GUID guid;
  const char* text;
};

// Field widths and byte order matter most: Data1 to Data3 print as numbers, Data4 byte by byte.
const GuidText kGuids[] = {
    {{0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}}, "{00000000-0000-0000-0000-000000000000}"},
    {{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
     "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    {{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
     "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
    {{0x0000000A, 0x000B, 0x000C, {0x0D, 0x0E, 0x0F, 0x00, 0x01, 0x02, 0x03, 0x04}},
     "{0000000A-000B-000C-0D0E-0F0001020304}"},
};

TEST(GuidText, WritesUpperCaseBracedTextAndReadsItBack) {
  for (const GuidText& entry : kGuids) {
    EXPECT_EQ(PlatformGuidToString(entry.guid), entry.text);
    char text[kPlatformGuidTextLength + 1];
    std::memset(text, 'x', sizeof(text));
    PlatformGuidToText(entry.guid, text);
    EXPECT_STREQ(text, entry.text);

    GUID read = {};
    ASSERT_TRUE(PlatformGuidFromString(entry.text, &read)) << entry.text;
    EXPECT_TRUE(IsEqualGUID(read, entry.guid)) << entry.text;
  }
}

TEST(GuidText, ReadsLowerCaseDigits) {
  GUID read = {};
  ASSERT_TRUE(PlatformGuidFromString("{01234567-89ab-cdef-0123-456789abcdef}", &read));
  EXPECT_TRUE(IsEqualGUID(read, kGuids[2].guid));
}

TEST(GuidText, RefusesAnythingButTheExactFormAndKeepsTheTarget) {
  const char* const kMalformed[] = {
      "",
      "01234567-89AB-CDEF-0123-456789ABCDEF",     // no braces
      "{01234567-89AB-CDEF-0123-456789ABCDEF",    // no closing brace
      "{01234567-89AB-CDEF-0123-456789ABCDEF}}",  // one character too many
      "{01234567-89AB-CDEF-0123-456789ABCDE}",    // one digit short
      "{01234567-89AB-CDEF-0123-456789ABCDEG}",   // not a digit, last position
      "{G1234567-89AB-CDEF-0123-456789ABCDEF}",   // not a digit, first position
      "{01234567-89AB-CDEF-01234-56789ABCDEF}",   // hyphen moved
      "{01234567+89AB-CDEF-0123-456789ABCDEF}",   // wrong separator
      "{ 1234567-89AB-CDEF-0123-456789ABCDEF}",   // blank in a number
      "{01234567-89AB-CDEF-0123-456789ABCDEF}\n",
  };
  for (const char* text : kMalformed) {
    GUID target = kGuids[1].guid;
    EXPECT_FALSE(PlatformGuidFromString(text, &target)) << text;
    EXPECT_TRUE(IsEqualGUID(target, kGuids[1].guid)) << text;
  }
  EXPECT_FALSE(PlatformGuidFromString(kGuids[2].text, nullptr));
}

TEST(GuidText, ComparisonLooksAtEveryByte) {
  const GUID base = kGuids[2].guid;
  EXPECT_TRUE(base == kGuids[2].guid);
  for (size_t byte = 0; byte < sizeof(GUID); ++byte) {
    GUID changed = base;
    reinterpret_cast<unsigned char*>(&changed)[byte] ^= 0x01;
    EXPECT_FALSE(IsEqualGUID(changed, base)) << byte;
    EXPECT_TRUE(changed != base) << byte;
  }
}

}  // namespace
