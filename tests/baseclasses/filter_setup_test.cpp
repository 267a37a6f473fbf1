// filter_setup_test.cpp: IAMovieSetup on CBaseFilter, which registers the filter's setup data with
// the system filter mapper (Windows; the graph manager there is the system's).
#include <gtest/gtest.h>

#include <string>

#include "baseclasses/base_filter.h"
#include "platform/com_ptr.h"

namespace {

// Registers a filter that has no pins of its own but whose setup data describes two, then looks in
// the registry to see whether the legacy category lists it. SetupFilter hands out kSetup or null,
// which selects between the two tests, and Listed is the independent check on both. The
// registering test changes the machine's registry and removes the entry again with Unregister.
constexpr GUID kSetupFilterClassId = {
    0x5e1a0301, 0x4444, 0x4d4d, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};

const AMOVIESETUP_MEDIATYPE kAnyType = {&MEDIATYPE_NULL, &MEDIASUBTYPE_NULL};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kAnyType},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kAnyType},
};
// This merit keeps the graph builder from picking the test filter for ordinary playback while it
// is registered.
AMOVIESETUP_FILTER kSetup = {&kSetupFilterClassId, L"Base classes setup test filter", MERIT_DO_NOT_USE, 2,
                             kPins};

// A filter without pins; only its setup data matters here.
class SetupFilter final : public CBaseFilter {
 public:
  explicit SetupFilter(bool withSetup)
      : CBaseFilter(TEXT("SetupFilter"), nullptr, &m_lock, kSetupFilterClassId), m_withSetup(withSetup) {}
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }
  LPAMOVIESETUP_FILTER GetSetupData() override { return m_withSetup ? &kSetup : nullptr; }

 private:
  CCritSec m_lock;
  const bool m_withSetup;
};

// Whether the legacy filter category lists the class: CLSID\{category}\Instance\{class}.
bool Listed() {
  WCHAR category[CHARS_IN_GUID];
  WCHAR filter[CHARS_IN_GUID];
  StringFromGUID2(CLSID_LegacyAmFilterCategory, category, CHARS_IN_GUID);
  StringFromGUID2(kSetupFilterClassId, filter, CHARS_IN_GUID);
  std::wstring path = std::wstring(L"CLSID\\") + category + L"\\Instance\\" + filter;
  HKEY key = nullptr;
  // Any failure to open the key counts as not listed, a missing key and denied access alike.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

class FilterSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { m_com = CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  void TearDown() override {
    // S_FALSE, for a thread already initialised, is a success too and needs its own
    // CoUninitialize; a failed call must not be balanced.
    if (SUCCEEDED(m_com)) CoUninitialize();
  }
  HRESULT m_com = E_FAIL;
};

TEST_F(FilterSetupTest, RegistersAndRemovesTheSetupData) {
  auto* filter = new SetupFilter(true);
  // The object starts with no references, so it takes one before the query; otherwise a temporary
  // reference released inside could delete it.
  filter->NonDelegatingAddRef();
  ComPtr<IAMovieSetup> setup;
  ASSERT_EQ(S_OK, filter->GetOwner()->QueryInterface(IID_IAMovieSetup, setup.OutVoid()));
  filter->NonDelegatingRelease();  // the interface holds it now

  ASSERT_EQ(S_OK, setup->Register());
  EXPECT_TRUE(Listed());
  ASSERT_EQ(S_OK, setup->Unregister());
  EXPECT_FALSE(Listed());
}

TEST_F(FilterSetupTest, WithoutSetupDataThereIsNothingToRegister) {
  // Lives on the stack and is called directly, so no reference count may ever delete it.
  SetupFilter filter(false);
  EXPECT_EQ(S_FALSE, filter.Register());
  EXPECT_EQ(S_FALSE, filter.Unregister());
  EXPECT_FALSE(Listed());
}

}  // namespace
