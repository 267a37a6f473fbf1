// registry_test.cpp: keys and values through the Win32 registry functions; on Linux also the hive
// files: their folder, their text, and several processes writing at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "support/temp_registry.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#endif

namespace {

// Drives the Win32 registry functions through real keys and checks results, error codes and data.
// RegistryTest gives each test its own base key; create() and open() work on keys and hand out
// UniqueKey handles, which this deleter closes, while set() and query() work on values. Outside
// Windows, further tests bypass the functions and write user.reg themselves, damaged or cut short,
// then compare what the functions return and whether the file's bytes changed. The remaining ones
// cover batches, the choice of folder, and forked processes that report through exit codes.
struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

using Bytes = std::vector<BYTE>;

// The explicit length allows data with NULs inside or with no NUL at the end, which a plain C
// string could not express.
Bytes BytesOf(const char* text, size_t length) {
  return Bytes(text, text + length);
}

// A string literal's bytes with its NUL.
template <size_t N>
Bytes Literal(const char (&text)[N]) {
  // N counts NULs inside the literal and the one the compiler adds: "a\0bc\0" gives six bytes, a,
  // NUL, b, c, NUL, NUL, which is a complete REG_MULTI_SZ list.
  return Bytes(text, text + N);
}

DWORD ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<DWORD>(getpid());
#endif
}

constexpr char kTestsKey[] = "Software\\ZNSShotTests";

// Each test works below a key of its own under HKEY_CURRENT_USER, unique across processes since
// the tests run side by side against one registry on Windows.
class RegistryTest : public ::testing::Test {
 protected:
  // For a test named X in process 1234 the base is Software\ZNSShotTests\X-1234. A parameterised
  // test's name contains a slash, which does not separate registry keys, so it stays one key.
  RegistryTest()
      : m_base(std::string(kTestsKey) + "\\" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(ProcessId())) {}
  // The shared parent goes with the last test's key; while others remain, it refuses to go.
  ~RegistryTest() override {
    // The destructor's body runs before the members are destroyed, so m_registry is still in place
    // for these deletes. The tree has to go first, as RegDeleteKeyA refuses a key that has
    // subkeys.
    RegDeleteTreeA(HKEY_CURRENT_USER, m_base.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestsKey);
  }

  std::string path(const std::string& below) const { return below.empty() ? m_base : m_base + "\\" + below; }

  // Also makes missing parents. It returns a value, so it can only use EXPECT: a failure is
  // recorded and the caller carries on with the handle it gets, which is null if the call set
  // none.
  UniqueKey create(const std::string& below, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, path(below).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, disposition);
    EXPECT_EQ(result, ERROR_SUCCESS) << path(below);
    return UniqueKey(key);
  }

  // Returns the result unchecked, since many tests expect a failure. A handle already in `key` is
  // closed only after the new attempt, and a failed open leaves `key` empty.
  LONG open(const std::string& fullPath, REGSAM access, UniqueKey& key) {
    HKEY opened = nullptr;
    LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, fullPath.c_str(), 0, access, &opened);
    key.reset(opened);
    return result;
  }

  // A failed assertion returns from this helper only; the calling test goes on, though it is
  // marked as failed.
  static void set(HKEY key, const char* name, DWORD type, const Bytes& data) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS)
        << name;
  }

  static void setString(HKEY key, const char* name, const char* text) {
    set(key, name, REG_SZ, BytesOf(text, std::strlen(text) + 1));
  }

  // The value's type and bytes, read with a size query first as callers do.
  static LONG query(HKEY key, const char* name, DWORD& type, Bytes& data) {
    // The first call passes no buffer and only learns the type and size. If it fails, `data` keeps
    // its old content.
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (result != ERROR_SUCCESS) return result;
    // The filler makes bytes that the second call fails to write show up as 0xCC when the data is
    // compared.
    data.assign(size, 0xCC);
    result = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    // Trims to the size reported by the second call, so a disagreement between the two calls
    // changes the length that tests compare.
    data.resize(size);
    return result;
  }

  TempRegistry m_registry;
  const std::string m_base;
};

struct ValueCase {
  const char* name;
  DWORD type;
  Bytes data;
};

// Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, the pattern runs through all 256 byte values
// before it repeats at index 256, so Counting(300) contains each byte value at least once.
Bytes Counting(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 3);
  return bytes;
}

// Values that must come back byte for byte from a freshly opened key.
const std::vector<ValueCase>& RoundTripCases() {
  // Built once and shared, so the writing loop and the reading loop of the test go through the
  // same cases in the same order.
  static const std::vector<ValueCase> cases = {
      {"String", REG_SZ, Literal("hello")},
      {"Quotes and backslashes", REG_SZ, Literal("say \"hi\" to C:\\dir\\")},
      {"Line breaks", REG_SZ, Literal("one\r\ntwo\nthree\t")},
      {"Empty string", REG_SZ, Literal("")},
      {"String without its NUL", REG_SZ, BytesOf("abc", 3)},
      {"Expandable", REG_EXPAND_SZ, Literal("%TEMP%\\x")},
      {"Multi", REG_MULTI_SZ, Literal("a\0bc\0")},
      {"Dword", REG_DWORD, Bytes{0x78, 0x56, 0x34, 0x12}},
      {"Qword", REG_QWORD, Bytes{1, 2, 3, 4, 5, 6, 7, 0x80}},
      {"Binary", REG_BINARY, Bytes{0x00, 0xFF, 0x5C, 0x22, 0x0A, 0x00}},
      {"Long binary", REG_BINARY, Counting(300)},
      {"Empty binary", REG_BINARY, Bytes{}},
      {"", REG_SZ, Literal("the default value")},
      {"Name with \"quotes\", \\ and a\nline break", REG_DWORD, Bytes{1, 0, 0, 0}},
  };
  return cases;
}

TEST_F(RegistryTest, ValuesOfEachTypeRoundTrip) {
  {
    // The block closes the writing handle before the key is opened again for reading.
    UniqueKey key = create("Values");
    for (const ValueCase& c : RoundTripCases()) {
      // Windows counts a NUL that follows a string's last byte as part of it, so the byte after
      // each value's data must not be one.
      Bytes data = c.data;
      data.push_back('X');
      // Passes the size of c.data, not of the longer copy, so the added X lies just past the value
      // and must not come back.
      ASSERT_EQ(RegSetValueExA(key.get(), c.name, 0, c.type, data.data(), static_cast<DWORD>(c.data.size())),
                ERROR_SUCCESS)
          << c.name;
    }
  }
  UniqueKey key;
  ASSERT_EQ(open(path("Values"), KEY_QUERY_VALUE, key), ERROR_SUCCESS);
  for (const ValueCase& c : RoundTripCases()) {
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(query(key.get(), c.name, type, data), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
}

TEST_F(RegistryTest, DefaultValueHasTheEmptyName) {
  UniqueKey key = create("Default");
  // A null name and an empty one both mean the default value: it is written through one form and
  // read through the other.
  setString(key.get(), nullptr, "set with NULL");
  DWORD type = 0;
  Bytes data;
  ASSERT_EQ(query(key.get(), "", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, Literal("set with NULL"));
}

TEST_F(RegistryTest, QueryRefusesSmallBuffersAndMissingValues) {
  UniqueKey key = create("Query");
  setString(key.get(), "Text", "0123456789");  // 11 bytes with the NUL

  char buffer[16] = {};
  DWORD type = 0;
  // The size goes in as the buffer's capacity and comes out as the value's length: 4 goes in, and
  // 11 comes back together with ERROR_MORE_DATA, so a caller knows how much to allocate.
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(key.get(), "Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  // Exactly the needed size must be enough, with no spare byte asked for.
  size = 11;
  ASSERT_EQ(RegQueryValueExA(key.get(), "Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "0123456789");

  // Set again because each call overwrites it.
  size = sizeof(buffer);
  EXPECT_EQ(RegQueryValueExA(key.get(), "Missing", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(key.get(), "Missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndAcceptATrailingBackslash) {
  {
    UniqueKey key = create("Zenfor\\ZNSSHOT");
    DWORD one = 1;
    set(key.get(), "DumpMSG", REG_DWORD,
        Bytes(reinterpret_cast<BYTE*>(&one), reinterpret_cast<BYTE*>(&one) + 4));
  }
  // The spellings vary the case, add a backslash at the end and double one in the middle. Each
  // must reach the key created above, and the value name is looked up in lower case as well.
  for (std::string spelling : {path("Zenfor\\ZNSSHOT\\"), path("zenfor\\znsshot"), path("ZENFOR\\ZnsShot\\"),
                               path("Zenfor\\\\ZNSSHOT")}) {
    UniqueKey key;
    ASSERT_EQ(open(spelling, KEY_QUERY_VALUE, key), ERROR_SUCCESS) << spelling;
    DWORD value = 0;
    DWORD size = sizeof(value);
    EXPECT_EQ(
        RegQueryValueExA(key.get(), "dumpmsg", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS)
        << spelling;
    EXPECT_EQ(value, 1u) << spelling;
  }
  UniqueKey missing;
  EXPECT_EQ(open(path("Zenfor\\Other"), KEY_QUERY_VALUE, missing), ERROR_FILE_NOT_FOUND);
  // A backslash at the start is an error of its own, not ignored like one at the end and not
  // reported as a missing key.
  EXPECT_EQ(open("\\" + path("Zenfor"), KEY_QUERY_VALUE, missing), ERROR_BAD_PATHNAME);
}

TEST_F(RegistryTest, CreateTellsNewFromExistingAndMakesParents) {
  DWORD disposition = 0;
  // The returned handle is dropped at once, which closes it; the key itself stays.
  create("A\\B\\C", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  create("a\\b\\c", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  // This key was never created by name, so finding it in place shows that the first call made the
  // parents too.
  create("A\\B", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
}

TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys) {
  create("Parent\\Child");
  // Unlike RegDeleteTreeA, this call does not remove subkeys, and the check after it makes sure
  // the refusal left the child alone.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path("Parent").c_str()), ERROR_ACCESS_DENIED);
  UniqueKey key;
  EXPECT_EQ(open(path("Parent\\Child"), KEY_READ, key), ERROR_SUCCESS)
      << "the refused delete removed something";

  // `key` still holds an open handle to the child here, and the delete must succeed regardless.
  // The next open() closes that handle.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path("Parent\\Child").c_str()), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path("Parent").c_str()), ERROR_SUCCESS);
  EXPECT_EQ(open(path("Parent"), KEY_READ, key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path("Parent").c_str()), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeleteTreeAndDeleteValue) {
  {
    UniqueKey key = create("Tree\\Deep\\Deeper");
    setString(key.get(), "Leaf", "x");
    UniqueKey top = create("Tree");
    setString(top.get(), "Kept", "y");
    setString(top.get(), "Dropped", "z");
    // Set as "Dropped" and deleted as "dropped", so value names are matched without case here too,
    // while "Kept" must survive.
    ASSERT_EQ(RegDeleteValueA(top.get(), "dropped"), ERROR_SUCCESS);
    DWORD type;
    Bytes data;
    EXPECT_EQ(query(top.get(), "Dropped", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query(top.get(), "Kept", type, data), ERROR_SUCCESS);
  }
  // The handles from the block above are closed by now, so only the path is used to reach the
  // tree.
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, path("Tree").c_str()), ERROR_SUCCESS);
  UniqueKey key;
  EXPECT_EQ(open(path("Tree"), KEY_READ, key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(open(path("Tree\\Deep\\Deeper"), KEY_READ, key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, HandleRightsAreEnforced) {
  create("Rights");
  UniqueKey readOnly;
  // Rights belong to the handle, not to the key: create() had full access to the same key, but
  // this handle may only query.
  ASSERT_EQ(open(path("Rights"), KEY_QUERY_VALUE, readOnly), ERROR_SUCCESS);
  const BYTE data[] = {1};
  EXPECT_EQ(RegSetValueExA(readOnly.get(), "V", 0, REG_BINARY, data, 1), ERROR_ACCESS_DENIED);
  // No value V exists, so ERROR_ACCESS_DENIED instead of ERROR_FILE_NOT_FOUND shows that rights
  // are checked before the name is looked up.
  EXPECT_EQ(RegDeleteValueA(readOnly.get(), "V"), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, EnumerationListsSubkeysByNameAndEveryValue) {
  UniqueKey key = create("List");
  // Created as b, C, a and expected as a, b, C. That order ignores case; sorting by bytes would
  // put C first, since 0x43 is below 0x61.
  for (const char* name : {"b", "C", "a"}) create(std::string("List\\") + name);
  // Must not appear in the list, because enumeration covers direct children only.
  create("List\\a\\grandchild");
  std::vector<std::string> subkeys;
  char name[64];
  for (DWORD index = 0;; ++index) {
    // Goes in as the buffer size with room for the NUL and comes out as the length without it, so
    // it has to be set again for each index.
    DWORD length = sizeof(name);
    LONG result = RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, ERROR_SUCCESS);
    EXPECT_EQ(length, std::strlen(name));
    subkeys.push_back(name);
  }
  EXPECT_EQ(subkeys, (std::vector<std::string>{"a", "b", "C"}));
  // The first name, "a", needs two places with its NUL, so a size of 1 is one too few.
  DWORD tooShort = 1;
  EXPECT_EQ(RegEnumKeyExA(key.get(), 0, name, &tooShort, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);

  setString(key.get(), "Second", "2");
  setString(key.get(), "First", "1");
  std::vector<std::string> values;
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof(name);
    LONG result = RegEnumValueA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(result, ERROR_SUCCESS);
    values.push_back(name);
  }
  // Values have no defined order.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"First", "Second"}));
  // Too short for both "First" and "Second", so the check holds whichever of them is listed at
  // index 0.
  tooShort = 3;
  EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &tooShort, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
}

// The handle outlives its key. Calls through it must fail with ERROR_KEY_DELETED, and that differs
// from ERROR_FILE_NOT_FOUND, which would only mean that the value is missing.
TEST_F(RegistryTest, HandleOfADeletedKeyFails) {
  UniqueKey key = create("Doomed");
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path("Doomed").c_str()), ERROR_SUCCESS);
  const BYTE data[] = {1};
  EXPECT_EQ(RegSetValueExA(key.get(), "V", 0, REG_BINARY, data, 1), ERROR_KEY_DELETED);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key.get(), "V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
}

// HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\Software\Classes; COM registration relies on it.
TEST_F(RegistryTest, ClassesRootIsLocalMachineSoftwareClasses) {
  const std::string clsid = "CLSID\\{ZNSShotTests-" + std::to_string(ProcessId()) + "}";
  // Registered before the key is created, so a failed assertion further down cannot skip it. The
  // fixture's own cleanup covers only its base key under HKEY_CURRENT_USER.
  m_registry.forgetOnExit(HKEY_CLASSES_ROOT, clsid);
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (clsid + "\\InprocServer32").c_str(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &created, nullptr),
            ERROR_SUCCESS);
  UniqueKey server(created);
  setString(server.get(), nullptr, "module.so");

  HKEY opened = nullptr;
  // Opens the key by its other path, while the handle it was written through is still open.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + clsid + "\\InprocServer32").c_str(), 0,
                          KEY_QUERY_VALUE, &opened),
            ERROR_SUCCESS);
  UniqueKey machine(opened);
  DWORD type;
  Bytes data;
  ASSERT_EQ(query(machine.get(), nullptr, type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, Literal("module.so"));
}

#ifndef _WIN32

// Reads in binary mode so that line ends and NULs arrive unchanged. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The stream is closed on return, so the next registry call finds the complete text on disk.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

TEST_F(RegistryTest, HiveIsReadableRegeditText) {
  UniqueKey key = create("Zenfor\\ZNSSHOT");
  DWORD one = 1;
  set(key.get(), "DumpMSG", REG_DWORD,
      Bytes(reinterpret_cast<BYTE*>(&one), reinterpret_cast<BYTE*>(&one) + 4));
  setString(key.get(), "Path", "C:\\dump1.bmp");
  const std::string text = ReadFile(m_registry.directory() + "/user.reg");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
  // The key line and both values must follow each other directly. The number is written as eight
  // hex digits, and each backslash in the string is doubled.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\" + path("Zenfor\\ZNSSHOT") +
                      "]\n\"DumpMSG\"=dword:00000001\n"
                      "\"Path\"=\"C:\\\\dump1.bmp\"\n"),
            std::string::npos)
      << text;
}

// A hand-written or damaged hive is read up to its first unsound line and never crashes; a change
// to one that cannot be read whole is refused, naming the file and line, and leaves it byte for byte.
struct DamagedHiveCase {
  const char* name;
  std::string_view tail;  // line 5 on, after a sound key with the value "Good"
  size_t unsoundLine;     // 0: the file is sound, and "After", set on the last line, is read
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DamagedHiveCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedHiveTest : public RegistryTest, public ::testing::WithParamInterface<DamagedHiveCase> {};

TEST_P(DamagedHiveTest, IsReadUpToTheFaultAndNeverRewrittenFromThatPart) {
  const std::string file = m_registry.directory() + "/user.reg";
  const std::string keyLine = "[HKEY_CURRENT_USER\\" + path("Hand") + "]\n";
  const std::string text = std::string("REGEDIT4\n\n") + keyLine + "\"Good\"=\"yes\"\n" +
                           std::string(GetParam().tail) + "\n\"After\"=dword:00000002\n";
  WriteFile(file, text);
  const bool sound = GetParam().unsoundLine == 0;
  UniqueKey key;
  // Opening must succeed for the damaged cases too, even with the right to set values: a write is
  // refused when it is tried, not when the key is opened.
  ASSERT_EQ(open(path("Hand"), KEY_QUERY_VALUE | KEY_SET_VALUE, key), ERROR_SUCCESS);
  DWORD type;
  Bytes data;
  EXPECT_EQ(query(key.get(), "Good", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, Literal("yes"));
  EXPECT_EQ(query(key.get(), "After", type, data), sound ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);

  const LONG refusedOrDone = sound ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
  const Bytes one = {1, 0, 0, 0};
  // Setting a value and creating a key both rewrite the hive, so each must be refused on its own
  // when part of the file could not be read.
  EXPECT_EQ(RegSetValueExA(key.get(), "New", 0, REG_DWORD, one.data(), 4), refusedOrDone);
  HKEY created = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path("Hand\\Sub").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &created, nullptr),
            refusedOrDone);
  if (created != nullptr) RegCloseKey(created);
  if (sound) {
    // By now the file has been rewritten for both changes, so this shows that values which were
    // only read from it are written back.
    EXPECT_EQ(query(key.get(), "After", type, data), ERROR_SUCCESS) << "the rewrite lost a value";
    return;
  }
  EXPECT_TRUE(ReadFile(file) == text) << "a refused write changed the file";
  // The expected report is the file's path, then ", line " and the number of the line where
  // reading stopped.
  EXPECT_EQ(PlatformRegistryDamage(), file + ", line " + std::to_string(GetParam().unsoundLine));
  EXPECT_EQ(query(key.get(), "Good", type, data), ERROR_SUCCESS) << "reads stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Hives, DamagedHiveTest,
    ::testing::Values(DamagedHiveCase{"Sound", "; a comment\n\n\"Blob\"=hex:01,02,\\\n  03", 0},
                      DamagedHiveCase{"CrLfLineEnds", "\"Crlf\"=dword:00000001\r", 0},
                      DamagedHiveCase{"UnterminatedString", "\"Broken\"=\"no end", 5},
                      DamagedHiveCase{"BadEscape", "\"Broken\"=\"\\q\"", 5},
                      DamagedHiveCase{"EscapeAtEnd", "\"Broken\"=\"\\", 5},
                      DamagedHiveCase{"BadHexByte", "\"Broken\"=hex:01,zz", 5},
                      DamagedHiveCase{"TrailingComma", "\"Broken\"=hex:01,", 5},
                      DamagedHiveCase{"LongDword", "\"Broken\"=dword:123456789", 5},
                      DamagedHiveCase{"LettersForADword", "\"Broken\"=dword:zzzz", 5},
                      DamagedHiveCase{"UnknownData", "\"Broken\"=float:1.0", 5},
                      DamagedHiveCase{"ContinuationAtEndOfFile", "\"Broken\"=hex:01,\\", 6},
                      DamagedHiveCase{"UnterminatedBracket", "[HKEY_CURRENT_USER\\Software", 5},
                      DamagedHiveCase{"OtherHive", "[HKEY_LOCAL_MACHINE\\Software]", 5},
                      DamagedHiveCase{"DoubledBackslash", "[HKEY_CURRENT_USER\\a\\\\b]", 5},
                      DamagedHiveCase{"NulInAKeyName", std::string_view("\n[HKEY_CURRENT_USER\\a\0b]", 24),
                                      6},
                      DamagedHiveCase{"NoValueName", "=\"x\"", 5},
                      DamagedHiveCase{"Binary", "\x01\x02\xff\xfe\x7f", 5}),
    [](const ::testing::TestParamInfo<DamagedHiveCase>& info) { return std::string(info.param.name); });

// ... and is never rewritten as empty.
TEST_F(RegistryTest, FileWithoutItsHeaderReadsAsEmpty) {
  const std::string file = m_registry.directory() + "/user.reg";
  // Sound in itself, as the last part of the test shows by reading it below a proper header.
  const std::string body = "[HKEY_CURRENT_USER\\" + path("Hand") + "]\n\"V\"=\"1\"\n";
  // Three ways to lack the header: none at all, two NULs in front of it (2 + 9 = 11 bytes, so the
  // length is given), and a different number in it.
  for (const std::string& text : {body, std::string("\0\0REGEDIT4\n", 11) + body, "REGEDIT5\n" + body}) {
    WriteFile(file, text);
    UniqueKey key;
    EXPECT_EQ(open(path("Hand"), KEY_QUERY_VALUE, key), ERROR_FILE_NOT_FOUND) << text;
    HKEY created = nullptr;
    // Opening reports a missing key, but writing must not take the file for an empty hive, since
    // saving would then wipe out its content.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path("Other").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &created, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_TRUE(ReadFile(file) == text) << "a refused write changed the file";
    EXPECT_EQ(PlatformRegistryDamage(), file + ", line 1");
  }
  WriteFile(m_registry.directory() + "/user.reg", "REGEDIT4\n" + body);
  UniqueKey key;
  EXPECT_EQ(open(path("Hand"), KEY_QUERY_VALUE, key), ERROR_SUCCESS) << "the sound form is not read";
}

// Every prefix of a sound hive, as a crash while writing might leave it: reading never fails hard,
// and a value whose line is complete is found.
TEST_F(RegistryTest, EveryTruncationOfAHiveIsReadSafely) {
  {
    // The values bring escapes, a long run of hex data and a string with a NUL inside and none at
    // its end, so cuts fall within each of these forms.
    UniqueKey key = create("Cut");
    setString(key.get(), "First", "complete");
    setString(key.get(), "Escaped", "a \"b\" \\c\n");
    set(key.get(), "Long", REG_BINARY, Counting(100));
    set(key.get(), "Odd", REG_SZ, BytesOf("x\0y", 3));
  }
  const std::string file = m_registry.directory() + "/user.reg";
  const std::string text = ReadFile(file);
  const size_t firstEnd = text.find("\"First\"=\"complete\"\n");
  ASSERT_NE(firstEnd, std::string::npos) << text;
  // The offset just after the closing quote, with the line break left out. A cut exactly here
  // leaves a last line without its line break, and its value must still be found.
  const size_t firstComplete = firstEnd + std::strlen("\"First\"=\"complete\"");
  // Runs from the empty file at 0 up to and including the full text.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    WriteFile(file, text.substr(0, cut));
    UniqueKey key;
    LONG opened = open(path("Cut"), KEY_QUERY_VALUE, key);
    // The key may be missing only while its own line is cut. That line comes before "First", so
    // such a cut is always smaller than firstComplete.
    if (opened != ERROR_SUCCESS) {
      EXPECT_EQ(opened, ERROR_FILE_NOT_FOUND) << cut;
      EXPECT_LT(cut, firstComplete) << "the key line was complete";
      continue;
    }
    DWORD type;
    Bytes data;
    LONG first = query(key.get(), "First", type, data);
    if (cut >= firstComplete) {
      EXPECT_EQ(first, ERROR_SUCCESS) << cut;
    }
    DWORD listed = 0;
    char name[64];
    // The length is set again before each call, as the call overwrites it with the length of the
    // name found.
    for (DWORD length = sizeof(name);
         RegEnumValueA(key.get(), listed, name, &length, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS;
         length = sizeof(name)) {
      ++listed;
    }
    // "First" is the first value in the file and reading stops at the first unsound line, so
    // without it no later value may be listed. Lookup and enumeration have to agree at every cut.
    EXPECT_EQ(listed > 0, first == ERROR_SUCCESS) << cut;
  }
}

// A batch's changes are the batching thread's until it ends: then they reach the file in one
// replacement, or none of them does.
TEST_F(RegistryTest, ABatchWritesItsChangesAtOnceOrDropsThem) {
  const std::string file = m_registry.directory() + "/user.reg";
  create("Before");
  // The dropped pass comes first: it must leave "Before" in place and "Batch" absent, so the
  // committed pass starts from the same state.
  for (const BOOL commit : {FALSE, TRUE}) {
    SCOPED_TRACE(commit ? "commit" : "drop");
    const std::string before = ReadFile(file);
    ASSERT_EQ(PlatformRegistryBeginBatch(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // A second batch is refused even for another root key, and the refusal must leave the first
    // one running.
    EXPECT_EQ(PlatformRegistryBeginBatch(HKEY_LOCAL_MACHINE), ERROR_INVALID_PARAMETER) << "batches nest";
    {
      // The block closes this handle before the batch ends.
      UniqueKey key = create("Batch");
      setString(key.get(), "Value", "in the batch");
      EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path("Before").c_str()), ERROR_SUCCESS);
    }
    UniqueKey seen;
    // The batching thread reads its own pending change here, while the next line checks that the
    // file does not have it yet.
    EXPECT_EQ(open(path("Batch"), KEY_QUERY_VALUE, seen), ERROR_SUCCESS) << "the batch does not see itself";
    EXPECT_TRUE(ReadFile(file) == before) << "the file changed before the batch ended";
    ASSERT_EQ(PlatformRegistryEndBatch(commit), ERROR_SUCCESS);
    UniqueKey batch, kept;
    // The new key and the deleted one are checked together: a commit must bring both changes and a
    // drop neither.
    EXPECT_EQ(open(path("Batch"), KEY_QUERY_VALUE, batch), commit ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open(path("Before"), KEY_QUERY_VALUE, kept), commit ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
  }
  EXPECT_EQ(PlatformRegistryEndBatch(TRUE), ERROR_INVALID_PARAMETER) << "ended a batch that was not begun";
}

// Restores an environment variable when it goes.
class EnvironmentOverride {
 public:
  // A null value removes the variable. m_previous stays empty if the variable was not set, which
  // keeps that apart from set but empty. Only the pointer to the name is stored, so the name must
  // outlive this object.
  EnvironmentOverride(const char* name, const char* value) : m_name(name) {
    if (const char* previous = std::getenv(name)) m_previous = previous;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentOverride() {
    if (m_previous) {
      setenv(m_name, m_previous->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_previous;
};

TEST(RegistryDirectory, FollowsTheEnvironment) {
  struct Case {
    const char* registryDir;
    const char* configHome;
    const char* home;
    const char* expected;
  };
  // The first variable wins when it has text, and an empty one counts as unset. XDG_CONFIG_HOME is
  // used only as an absolute path: with "relative" the folder falls back to
  // /h/.config/znsshot/registry.
  for (const Case& c : {Case{"/r", "/c", "/h", "/r"}, Case{nullptr, "/c", "/h", "/c/znsshot/registry"},
                        Case{"", "/c", "/h", "/c/znsshot/registry"},
                        Case{nullptr, nullptr, "/h", "/h/.config/znsshot/registry"},
                        Case{nullptr, "relative", "/h", "/h/.config/znsshot/registry"}}) {
    // All three are restored at the end of each pass, in reverse order, so no case sees the
    // settings of the one before.
    EnvironmentOverride registryDir("ZNSSHOT_REGISTRY_DIR", c.registryDir);
    EnvironmentOverride configHome("XDG_CONFIG_HOME", c.configHome);
    EnvironmentOverride home("HOME", c.home);
    EXPECT_STREQ(PlatformRegistryDirectory(), c.expected);
  }
}

TEST(RegistryDirectory, IsMadeOnTheFirstWrite) {
  TempRegistry registry;
  // Two levels that do not exist, so the first write has to make the parent folder as well.
  const std::string nested = registry.directory() + "/not/yet";
  // Declared after `registry`, so it is undone first and the variable is back to its earlier value
  // when `registry` is destroyed.
  EnvironmentOverride registryDir("ZNSSHOT_REGISTRY_DIR", nested.c_str());
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(nested)) << "a read made the folder";
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(std::filesystem::exists(nested + "/user.reg"));
}

// Runs `body` in a child process; its result is the child's exit code.
pid_t Spawn(const std::function<int()>& body) {
  pid_t child = fork();
  // _exit ends the child here, so it neither runs on into the remaining tests nor flushes output
  // buffers copied from the parent. A failed check in the child would not reach the parent's
  // results, so the exit code is the only report.
  if (child == 0) _exit(body());
  return child;
}

// Waits for the child to end. One that was killed by a signal gives -1, which matches none of the
// codes the bodies return.
int ExitCodeOf(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothingAndReadersSeeWholeFiles) {
  constexpr int kWriters = 3;
  constexpr int kValuesEach = 40;
  const std::string key = path("Shared");
  {
    // Written before any fork, so each child finds the key and the sentinel from its first call
    // on.
    UniqueKey shared = create("Shared");
    setString(shared.get(), "Sentinel", "always there");
  }
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    // `writer` is captured by value because the loop changes it; the rest is used by reference.
    writers.push_back(Spawn([&, writer] {
      for (int i = 0; i < kValuesEach; ++i) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) {
          return 1;
        }
        // Number and name both encode who wrote them: writer 2 stores 2039 as "w2-39" in its last
        // round. No two writers share a name, so a value missing at the end means that one process
        // overwrote another's change.
        DWORD number = static_cast<DWORD>(writer * 1000 + i);
        std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
        LONG result = RegSetValueExA(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
        RegCloseKey(opened);
        if (result != ERROR_SUCCESS) return 2;
      }
      return 0;
    }));
  }
  // A reader that never finds the key or its sentinel missing while files are replaced.
  pid_t reader = Spawn([&] {
    for (int i = 0; i < 200; ++i) {
      HKEY opened = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
        return 3;
      }
      DWORD size = 0;
      LONG result = RegQueryValueExA(opened, "Sentinel", nullptr, nullptr, nullptr, &size);
      RegCloseKey(opened);
      // 13 is "always there" with its NUL, so a shortened value counts as a failure too.
      if (result != ERROR_SUCCESS || size != 13) return 4;
    }
    return 0;
  });
  // The children must have ended before the counting below, or values still to be written would
  // count as lost.
  for (pid_t writer : writers) EXPECT_EQ(ExitCodeOf(writer), 0);
  EXPECT_EQ(ExitCodeOf(reader), 0);

  UniqueKey shared;
  ASSERT_EQ(open(key, KEY_QUERY_VALUE, shared), ERROR_SUCCESS);
  int found = 0;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kValuesEach; ++i) {
      std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
      DWORD number = 0;
      DWORD size = sizeof(number);
      // The stored number is checked along with the name, so a value that holds another's data is
      // not counted.
      if (RegQueryValueExA(shared.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                           &size) == ERROR_SUCCESS &&
          number == static_cast<DWORD>(writer * 1000 + i)) {
        ++found;
      }
    }
  }
  // Three writers with 40 values each, so 120 must be found.
  EXPECT_EQ(found, kWriters * kValuesEach);
}

#endif  // !_WIN32

}  // namespace
