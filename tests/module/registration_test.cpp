// registration_test.cpp: the module registered as a user registers it (regsvr32 on Windows,
// znsshot-regsvr on Linux): the registry lists both classes and the filter with its merit and pins,
// COM creates them by class, and removal leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/com_ptr.h"
#include "platform/dshow.h"
#include "platform/guid_text.h"
#include "registrar.h"
#include "support/class_keys.h"
#include "support/listed_filters.h"
#include "support/registered_classes.h"
#include "support/temp_registry.h"
#include "znsshot/znsshot_interfaces.h"

namespace {

using namespace znsshot::test;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

const RegisteredClass kClasses[] = {
    {"filter", CLSID_ZNSShot, "Zenfor DuzaVoziRAV Filter", IID_IZNSShot2},
    {"page", CLSID_SShotPropertyPage, "SnapShot Property Page", IID_IPropertyPage},
};

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& c : kClasses) m_registry.forgetOnExit(HKEY_CLASSES_ROOT, ClassKey(c.clsid));
    m_registry.forgetOnExit(HKEY_CLASSES_ROOT, CategoryEntryKey(CLSID_ZNSShot));
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override {
    EXPECT_EQ(RunRegistrar(true), 0);
    CoUninitialize();
  }

  // Held from before the first key is written to after the last is removed.
  RegistrationTurn m_turn{kModuleRegistrationTurn};
  TempRegistry m_registry;
};

TEST_F(RegistrationTest, RegistersBothClassesAsInProcessServersOfTheModule) {
  ASSERT_EQ(RunRegistrar(false), 0);
  for (const auto& c : kClasses) {
    const std::string key = ClassKey(c.clsid);
    EXPECT_EQ(ReadValue<std::string>(key, nullptr), c.name) << c.what;
    std::optional<std::string> server = ReadValue<std::string>(key + "\\InprocServer32", nullptr);
    ASSERT_TRUE(server.has_value()) << c.what;
    EXPECT_EQ(Lower(*server), Lower(ModuleFile())) << c.what;
    EXPECT_EQ(ReadValue<std::string>(key + "\\InprocServer32", "ThreadingModel"), "Both") << c.what;
  }
}

TEST_F(RegistrationTest, RegisteredClassesAreCreatedByCoCreateInstanceAndRemovedClassesAreNot) {
  ASSERT_EQ(RunRegistrar(false), 0);
  ExpectCreatedByClass(kClasses);
  // The filter COM loaded answers every control interface.
  ComPtr<IUnknown> filter;
  ASSERT_EQ(CoCreateInstance(CLSID_ZNSShot, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, filter.OutVoid()),
            S_OK);
  for (REFIID iid : {IID_IBaseFilter, IID_ISpecifyPropertyPages, IID_IZNSShot, IID_IZNSShot2, IID_IZNSShot3,
                     IID_IZNSShot4, IID_IZNSShotSetting}) {
    ComPtr<IUnknown> answer;
    EXPECT_EQ(filter->QueryInterface(iid, answer.OutVoid()), S_OK) << PlatformGuidToString(iid);
  }
  filter.Reset();
  ASSERT_EQ(RunRegistrar(true), 0);
  ExpectRemoved(kClasses);
  EXPECT_FALSE(KeyExists(CategoryEntryKey(CLSID_ZNSShot)));
  EXPECT_EQ(RunRegistrar(true), 0) << "removing what is not there succeeds";
}

#ifndef _WIN32

// The filter data as the registry files keep it.
TEST_F(RegistrationTest, TheFilterIsListedWithItsMeritPinsAndAnyMediaType) {
  ASSERT_EQ(RunRegistrar(false), 0);
  const std::string entry = CategoryEntryKey(CLSID_ZNSShot);
  EXPECT_EQ(ReadValue<std::string>(entry, "FriendlyName"), "Zenfor DuzaVoziRAV Filter");
  EXPECT_EQ(ReadValue<std::string>(entry, "CLSID"), PlatformGuidToString(CLSID_ZNSShot));
  EXPECT_EQ(ReadValue<DWORD>(entry, "Merit"), 0x00200000u);
  EXPECT_FALSE(KeyExists(CategoryEntryKey(CLSID_SShotPropertyPage))) << "the page is no filter";

  const std::string filter = ClassKey(CLSID_ZNSShot) + "\\Filter";
  EXPECT_EQ(ReadValue<DWORD>(filter, "Merit"), 0x00200000u);
  EXPECT_EQ(ReadValue<DWORD>(filter, "Pins"), 2u);
  const std::string null = PlatformGuidToString(GUID_NULL);
  const struct {
    const char* name;
    DWORD output;
  } pins[] = {{"Input", 0}, {"Output", 1}};
  for (int i = 0; i < 2; ++i) {
    const std::string pin = filter + "\\Pin" + std::to_string(i);
    EXPECT_EQ(ReadValue<std::string>(pin, "Name"), pins[i].name);
    EXPECT_EQ(ReadValue<DWORD>(pin, "Output"), pins[i].output) << pins[i].name;
    EXPECT_EQ(ReadValue<DWORD>(pin, "Rendered"), 0u) << pins[i].name;
    EXPECT_EQ(ReadValue<DWORD>(pin, "ZeroInstancesAllowed"), 0u) << pins[i].name;
    EXPECT_EQ(ReadValue<DWORD>(pin, "ManyInstancesAllowed"), 0u) << pins[i].name;
    EXPECT_EQ(ReadValue<std::string>(pin, "ConnectsToFilter"), null) << pins[i].name;
    EXPECT_EQ(ReadValue<std::string>(pin, "ConnectsToPin"), "") << pins[i].name;
    EXPECT_EQ(ReadValue<DWORD>(pin, "MediaTypes"), 1u) << pins[i].name;
    EXPECT_EQ(ReadValue<std::string>(pin + "\\MediaType0", "MajorType"), null) << pins[i].name;
    EXPECT_EQ(ReadValue<std::string>(pin + "\\MediaType0", "SubType"), null) << pins[i].name;
  }
}

#else

// The name under which a host finds the filter in the legacy filter category.
std::optional<std::wstring> ListedName(REFCLSID clsid) {
  std::optional<ListedFilter> filter = FindInLegacyCategory(clsid);
  if (!filter) return std::nullopt;
  return filter->name;
}

// Whether the system filter mapper lists the filter among those of at least this merit.
bool ListedAtMerit(REFCLSID clsid, DWORD merit) {
  ComPtr<IFilterMapper2> mapper;
  ComPtr<IEnumMoniker> monikers;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                              mapper.OutVoid())) ||
      FAILED(mapper->EnumMatchingFilters(monikers.Out(), 0, FALSE, merit, FALSE, 0, nullptr, nullptr, nullptr,
                                         FALSE, FALSE, 0, nullptr, nullptr, nullptr))) {
    return false;
  }
  return FindListedFilter(monikers.Get(), clsid).has_value();
}

// Whether the mapper lists the filter as taking YUY2 video on an input pin and giving it on an output
// pin; the registered pins carry the null type, which matches any. `render` asks for an input pin
// that renders.
bool ListedForYuy2Pins(REFCLSID clsid, BOOL render) {
  const GUID yuy2[2] = {MEDIATYPE_Video, MEDIASUBTYPE_YUY2};
  ComPtr<IFilterMapper2> mapper;
  ComPtr<IEnumMoniker> monikers;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                              mapper.OutVoid())) ||
      FAILED(mapper->EnumMatchingFilters(monikers.Out(), 0, FALSE, 0, TRUE, 1, yuy2, nullptr, nullptr, render,
                                         TRUE, 1, yuy2, nullptr, nullptr))) {
    return false;
  }
  return FindListedFilter(monikers.Get(), clsid).has_value();
}

TEST_F(RegistrationTest, TheFilterIsFoundByItsNameAndMeritUntilRemoved) {
  ASSERT_EQ(RunRegistrar(false), 0);
  EXPECT_EQ(ListedName(CLSID_ZNSShot), std::optional<std::wstring>(L"Zenfor DuzaVoziRAV Filter"));
  EXPECT_FALSE(ListedName(CLSID_SShotPropertyPage).has_value()) << "the page is no filter";
  EXPECT_TRUE(ListedAtMerit(CLSID_ZNSShot, 0x00200000));
  EXPECT_FALSE(ListedAtMerit(CLSID_ZNSShot, 0x00200001));
  EXPECT_TRUE(ListedForYuy2Pins(CLSID_ZNSShot, FALSE)) << "an input and an output pin of any type";
  EXPECT_FALSE(ListedForYuy2Pins(CLSID_ZNSShot, TRUE)) << "the input pin renders nothing";

  ASSERT_EQ(RunRegistrar(true), 0);
  EXPECT_FALSE(ListedName(CLSID_ZNSShot).has_value());
}

#endif

}  // namespace
