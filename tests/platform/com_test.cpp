// com_test.cpp: the COM runtime against its Windows contract: the task allocator, apartment
// counts, GUID strings, and creating a class of a registered in-process module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/com.h"
#include "platform/dshow.h"
#include "platform/win32.h"
#include "support/temp_registry.h"
#include "test_module/test_adder.h"
#include "test_module/test_module_path.h"

namespace {

// The block grows from 16 bytes to 1 MiB, so the contents must survive even if it moves. The
// values i * 7 run from 0 to 105 without a repeat, so a shifted or partial copy shows.
TEST(ComTaskAllocator, ReallocKeepsTheContentsAndFreeTakesNull) {
  auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(16));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) block[i] = static_cast<unsigned char>(i * 7);
  auto* grown = static_cast<unsigned char*>(CoTaskMemRealloc(block, 1 << 20));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], static_cast<unsigned char>(i * 7)) << i;
  // Touches the last byte of the new size. From here on only the new pointer is freed, because a
  // successful realloc has taken over the old one.
  grown[(1 << 20) - 1] = 1;
  CoTaskMemFree(grown);
  CoTaskMemFree(nullptr);
}

// Each case runs on a thread of its own, so that no other test's apartment is in the way.
template <typename Body>
void OnFreshThread(Body body) {
  // The join comes before the return, so failures inside the body are recorded while the test
  // still runs, and a nested call finishes before its caller goes on.
  std::thread thread(body);
  thread.join();
}

// The count goes 1 with S_OK and 2 with S_FALSE. The refused call adds nothing, so exactly two
// CoUninitialize calls bring the thread back to zero.
TEST(ComApartment, RepeatsAreCountedAndAnotherModelIsRefused) {
  OnFreshThread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
    // One initialisation is still held: the thread keeps its model.
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    CoUninitialize();
    // All given back: the thread may choose again.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // CoInitialize chooses the apartment-threaded model, so asking for it by name is a repeat and
    // not a change. It counts too, hence two calls to give back.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
  });
}

TEST(ComApartment, ThreadsCountSeparately) {
  OnFreshThread([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // Runs while the outer thread still holds its apartment. A count shared by the process would
    // give S_FALSE or RPC_E_CHANGED_MODE here instead of S_OK.
    OnFreshThread([] {
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      CoUninitialize();
    });
    CoUninitialize();
  });
}

struct GuidString {
  const GUID* guid;
  const wchar_t* text;
};

// The first three fields print as numbers, the last eight bytes in memory order. The YUY2 entry
// shows it: the characters Y, U, Y, 2 are bytes 59 55 59 32, read as the little-endian number
// 32595559.
const GuidString kGuidStrings[] = {
    {&GUID_NULL, L"{00000000-0000-0000-0000-000000000000}"},
    {&IID_IUnknown, L"{00000000-0000-0000-C000-000000000046}"},
    {&MEDIASUBTYPE_YUY2, L"{32595559-0000-0010-8000-00AA00389B71}"},
    {&CLSID_TestAdder, L"{6E1B5E2C-4F0A-4C9B-9D43-2A7C1E5B8F01}"},
};

std::wstring Wide(const OLECHAR* text) {
  return std::wstring(text, text + std::wcslen(text));
}

// The returned count includes the zero: 2 braces, 32 digits and 4 hyphens make 38, plus 1 is 39.
// The array has 40 cells but the call is told 39, so the x in the last cell must survive.
TEST(ComGuidStrings, StringFromGUID2WritesTheBracedFormWithItsZero) {
  for (const GuidString& entry : kGuidStrings) {
    OLECHAR text[40];
    std::fill(std::begin(text), std::end(text), OLECHAR('x'));
    EXPECT_EQ(StringFromGUID2(*entry.guid, text, 39), 39);
    EXPECT_EQ(Wide(text), entry.text);
    EXPECT_EQ(text[39], OLECHAR('x'));
  }
  // Room for the 38 characters but not for the zero, which must give 0 and not a cut string.
  OLECHAR tooShort[38];
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, tooShort, 38), 0);
}

// The string is allocated by the call and owned by the caller, who gives it back with
// CoTaskMemFree.
TEST(ComGuidStrings, StringFromCLSIDHandsOutTaskMemory) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(MEDIASUBTYPE_YUY2, &text), S_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Wide(text), L"{32595559-0000-0010-8000-00AA00389B71}");
  CoTaskMemFree(text);
}

TEST(ComGuidStrings, CLSIDFromStringReadsWhatStringFromGUID2Wrote) {
  for (const GuidString& entry : kGuidStrings) {
    OLECHAR text[39];
    ASSERT_EQ(StringFromGUID2(*entry.guid, text, 39), 39);
    // Starts from a non-null value, so a call that reports success without writing fails the
    // comparison for the entries before the last, GUID_NULL among them.
    CLSID read = CLSID_TestAdder;
    EXPECT_EQ(CLSIDFromString(text, &read), S_OK);
    EXPECT_TRUE(IsEqualCLSID(read, *entry.guid));
  }
  CLSID read = GUID_NULL;
  // Lower-case digits must read the same as the upper-case ones StringFromGUID2 writes.
  EXPECT_EQ(CLSIDFromString(L"{32595559-0000-0010-8000-00aa00389b71}", &read), S_OK);
  EXPECT_TRUE(IsEqualCLSID(read, MEDIASUBTYPE_YUY2));
}

// Each text breaks one rule. The one with the moved hyphen still has 38 characters and 32 digits,
// so only a check of the hyphen positions can refuse it.
TEST(ComGuidStrings, CLSIDFromStringRefusesMalformedText) {
  const wchar_t* const kMalformed[] = {
      L"{32595559-0000-0010-8000-00AA00389B7}",    // a digit short
      L"{32595559-0000-0010-8000-00AA00389B71",    // no closing brace
      L"{32595559-0000-0010-8000-00AA00389B7Z}",   // not a digit
      L"{32595559-0000-0010-800000AA-00389B71}",   // hyphen moved
      L"{32595559-0000-0010-8000-00AA00389B71}0",  // trailing text
  };
  for (const wchar_t* text : kMalformed) {
    CLSID read;
    EXPECT_EQ(CLSIDFromString(text, &read), CO_E_CLASSSTRING) << text;
  }
}

// Registers the test module for the length of a test from another process, as regsvr32 does: on
// Linux into a registry of its own, on Windows into the prefix's registry; removed afterwards.
class ComCreation : public ::testing::Test {
 protected:
  // Each flag is set only after its step succeeded. A failed assertion leaves SetUp early but
  // TearDown still runs, and the flags tell it what there is to undo.
  void SetUp() override {
#ifdef _WIN32
    // Every case registers and removes the same class in the prefix's one registry, and ctest runs
    // the cases as processes side by side: one case's removal must not land inside another's run.
    m_registrationTurn = CreateMutexA(nullptr, FALSE, "ZNSShotPlatformTestModule");
    ASSERT_NE(m_registrationTurn, nullptr);
    const DWORD wait = WaitForSingleObject(m_registrationTurn, INFINITE);
    // WAIT_ABANDONED means the previous owner ended without releasing the mutex. Ownership passes
    // to this process all the same, so the test may go on.
    ASSERT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED);
#endif
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    m_initialized = true;
    m_registry.forgetOnExit(HKEY_CLASSES_ROOT, kTestAdderClassKey);
    ASSERT_TRUE(RegisterTestModule(true));
    m_registered = true;
  }

  // Undoes SetUp in reverse. The mutex goes last, so the next process cannot register the class
  // before this one has removed it.
  void TearDown() override {
    if (m_registered) {
      EXPECT_TRUE(RegisterTestModule(false));
    }
    if (m_initialized) CoUninitialize();
#ifdef _WIN32
    if (m_registrationTurn) {
      ReleaseMutex(m_registrationTurn);
      CloseHandle(m_registrationTurn);
    }
#endif
  }

  // Registers or unregisters in a child process and reports success only for exit code 0. The test
  // process therefore does not load the module through registration, and creating the class has to
  // load it.
  static bool RegisterTestModule(bool doRegister) {
    const std::string path = TestModulePath();
#ifdef _WIN32
    std::string command = std::string("regsvr32.exe /s ") + (doRegister ? "" : "/u ") + "\"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    // Starts as a failure, so an exit code that could not be read is not taken for success.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0;
#else
    // What regsvr32 does, in a process of its own: load the module and call its entry point.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      HMODULE module = LoadLibraryA(path.c_str());
      auto entry = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(
          GetProcAddress(module, doRegister ? "DllRegisterServer" : "DllUnregisterServer")));
      // _exit skips the exit handlers and destructors the child copied from the test process,
      // which must run only in the parent. Only S_OK gives exit code 0.
      _exit(entry != nullptr && entry() == S_OK ? 0 : 1);
    }
    int status = 0;
    // A child ended by a signal fails WIFEXITED, so a crash in the module counts as a failed
    // registration.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
  }

  TempRegistry m_registry;
  bool m_initialized = false;
  bool m_registered = false;
#ifdef _WIN32
  HANDLE m_registrationTurn = nullptr;
#endif
};

// A recognisable non-null value for out pointers, never dereferenced. A null afterwards proves
// that the failing call cleared the pointer itself.
void* const kUntouched = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1234));

TEST_F(ComCreation, CreatesTheRegisteredClassFromItsModule) {
  void* created = kUntouched;
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder, &created), S_OK);
  auto* adder = static_cast<ITestAdder*>(created);
  LONG sum = 0;
  EXPECT_EQ(adder->Add(40, 2, &sum), S_OK);
  EXPECT_EQ(sum, 42);

  void* other = kUntouched;
  EXPECT_EQ(adder->QueryInterface(IID_IBaseFilter, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // Zero shows that creation left exactly one reference and that the refused QueryInterface added
  // none.
  EXPECT_EQ(adder->Release(), 0u);
}

TEST_F(ComCreation, UnregisteredClassIsNotRegistered) {
  void* created = kUntouched;
  // Differs from CLSID_TestAdder in the last byte alone, 7e against 01, so a lookup that ignored
  // the end of the identifier would wrongly find the class.
  static constexpr CLSID kNeverRegistered = {
      0x6e1b5e2c, 0x4f0a, 0x4c9b, {0x9d, 0x43, 0x2a, 0x7c, 0x1e, 0x5b, 0x8f, 0x7e}};
  EXPECT_EQ(CoCreateInstance(kNeverRegistered, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &created),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(created, nullptr);
}

TEST_F(ComCreation, AnInProcessServerIsNoLocalServer) {
  void* created = kUntouched;
  EXPECT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestAdder, &created),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(created, nullptr);
}

TEST_F(ComCreation, UnregisteringRemovesTheClass) {
  ASSERT_TRUE(RegisterTestModule(false));
  // Cleared once the removal has succeeded, so TearDown does not unregister again. If the
  // assertion above fails, the flag stays set and TearDown tries once more.
  m_registered = false;
  void* created = kUntouched;
  EXPECT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAdder, &created),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(created, nullptr);
}

// The class is found in these cases, so its own error code must come back instead of
// REGDB_E_CLASSNOTREG. The aggregation case asks for IUnknown, as COM requires with an outer
// object, so the interface cannot be the reason for refusal.
TEST_F(ComCreation, TheClassesRefusalsReachTheCaller) {
  struct Refusal {
    const char* what;
    bool aggregate;
    const IID* iid;
    HRESULT expected;
  };
  const Refusal kRefusals[] = {
      {"aggregation", true, &IID_IUnknown, CLASS_E_NOAGGREGATION},
      {"an interface the class lacks", false, &IID_IPersist, E_NOINTERFACE},
  };
  void* outerObject = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestAdder, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &outerObject),
            S_OK);
  auto* outer = static_cast<IUnknown*>(outerObject);
  for (const Refusal& refusal : kRefusals) {
    void* created = kUntouched;
    EXPECT_EQ(CoCreateInstance(CLSID_TestAdder, refusal.aggregate ? outer : nullptr, CLSCTX_INPROC_SERVER,
                               *refusal.iid, &created),
              refusal.expected)
        << refusal.what;
    EXPECT_EQ(created, nullptr) << refusal.what;
  }
  // Zero shows that the refused aggregation kept no reference to the outer object.
  EXPECT_EQ(outer->Release(), 0u);
}

TEST_F(ComCreation, ClassObjectIsTheModulesFactory) {
  void* object = kUntouched;
  ASSERT_EQ(CoGetClassObject(CLSID_TestAdder, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
            S_OK);
  auto* factory = static_cast<IClassFactory*>(object);
  // Balanced by LockServer(FALSE) below, after the created object has been released and before the
  // factory is.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  void* created = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestAdder, &created), S_OK);
  LONG sum = 0;
  EXPECT_EQ(static_cast<ITestAdder*>(created)->Add(-5, 3, &sum), S_OK);
  EXPECT_EQ(sum, -2);
  static_cast<ITestAdder*>(created)->Release();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
}

TEST_F(ComCreation, AClassWhoseModuleCannotBeLoadedIsRefused) {
  // A class of its own, registered by hand with a module file that does not exist.
  static constexpr char kBrokenClass[] = "CLSID\\{6E1B5E2C-4F0A-4C9B-9D43-2A7C1E5B8F7F}";
  static constexpr CLSID kBrokenClsid = {
      0x6e1b5e2c, 0x4f0a, 0x4c9b, {0x9d, 0x43, 0x2a, 0x7c, 0x1e, 0x5b, 0x8f, 0x7f}};
  const std::string missing = TestModulePath() + ".missing";
  m_registry.forgetOnExit(HKEY_CLASSES_ROOT, kBrokenClass);
  HKEY key = nullptr;
  // Creates the class key and its InprocServer32 subkey in one call, since missing parent keys are
  // created along the way.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kBrokenClass) + "\\InprocServer32").c_str(), 0,
                            nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // A null value name sets the key's default value, where InprocServer32 holds the module path.
  // The size counts the closing zero, as REG_SZ data requires.
  EXPECT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                           static_cast<DWORD>(missing.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);

  void* created = kUntouched;
  // Accepts any failure code, since only the refusal and the cleared pointer matter here.
  EXPECT_TRUE(FAILED(CoCreateInstance(kBrokenClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &created)));
  EXPECT_EQ(created, nullptr);
}

}  // namespace
