// registration_test.cpp: DllRegisterServer and DllUnregisterServer of a module built on the base
// classes write and remove its COM servers and its filter, which COM then creates by class.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dshow.h"
#include "platform/guid_text.h"
#include "probe_module_fixture.h"
#include "probe_resources.h"
#include "support/class_keys.h"
#include "support/listed_filters.h"
#include "support/registered_classes.h"
#include "support/registration_turn.h"
#include "support/temp_registry.h"

#ifdef _WIN32
#include <commctrl.h>
#include <prsht.h>
#endif

namespace {

using namespace znsshot::test;

const RegisteredClass kClasses[] = {
    {"object", CLSID_ProbeObject, "Probe Object", IID_IProbe},
    {"page", CLSID_ProbePage, "Probe Page", IID_IPropertyPage},
};

// Every test that registers the probe module takes this turn.
constexpr char kProbeRegistrationTurn[] = "ZNSShotProbeModuleRegistration";

using RegisterFunction = HRESULT(STDAPICALLTYPE*)();

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_module.Handle(), nullptr) << ProbeModulePath();
    for (const auto& c : kClasses) m_registry.forgetOnExit(HKEY_CLASSES_ROOT, ClassKey(c.clsid));
    m_registry.forgetOnExit(HKEY_CLASSES_ROOT, CategoryEntryKey(CLSID_ProbeObject));
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }

  void TearDown() override {
    EXPECT_EQ(Unregister(), S_OK);
    CoUninitialize();
  }

  HRESULT Register() const { return m_module.Entry<RegisterFunction>("DllRegisterServer")(); }
  HRESULT Unregister() const { return m_module.Entry<RegisterFunction>("DllUnregisterServer")(); }

  // Held from before the first key is written to after the last is removed.
  RegistrationTurn m_turn{kProbeRegistrationTurn};
  TempRegistry m_registry;  // before the module, so that the module's registry is the temporary one
  LoadedProbeModule m_module;
};

TEST_F(RegistrationTest, RegisterWritesEveryClassAsAnInProcessServerOfTheModule) {
  ASSERT_EQ(Register(), S_OK);
  const std::string path = m_module.FileName();
  ASSERT_FALSE(path.empty());
  for (const auto& c : kClasses) {
    const std::string key = ClassKey(c.clsid);
    EXPECT_EQ(ReadValue<std::string>(key, nullptr), c.name) << c.what;
    EXPECT_EQ(ReadValue<std::string>(key + "\\InprocServer32", nullptr), path) << c.what;
    EXPECT_EQ(ReadValue<std::string>(key + "\\InprocServer32", "ThreadingModel"), "Both") << c.what;
  }
}

TEST_F(RegistrationTest, RegisteredClassesAreCreatedByCoCreateInstance) {
  ASSERT_EQ(Register(), S_OK);
  ExpectCreatedByClass(kClasses);
}

TEST_F(RegistrationTest, UnregisterRemovesEverythingAndRepeatsHarmlessly) {
  ASSERT_EQ(Register(), S_OK);
  ASSERT_EQ(Unregister(), S_OK);
  ExpectRemoved(kClasses);
  EXPECT_FALSE(KeyExists(CategoryEntryKey(CLSID_ProbeObject)));
  // Nothing registered any more: removing it again still succeeds.
  EXPECT_EQ(Unregister(), S_OK);
}

#ifdef _WIN32

TEST_F(RegistrationTest, FilterIsListedInTheLegacyFilterCategoryUntilUnregistered) {
  ASSERT_EQ(Register(), S_OK);
  {
    std::optional<ListedFilter> filter = FindInLegacyCategory(CLSID_ProbeObject);
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->name, L"Probe Object Filter");
    ComPtr<IProbe> object;
    EXPECT_EQ(filter->moniker->BindToObject(nullptr, nullptr, IID_IProbe, object.OutVoid()), S_OK);
  }
  // Only templates with setup data are filters.
  EXPECT_FALSE(FindInLegacyCategory(CLSID_ProbePage).has_value());

  ASSERT_EQ(Unregister(), S_OK);
  EXPECT_FALSE(FindInLegacyCategory(CLSID_ProbeObject).has_value());
}

// What a property frame does with the page: the timer below looks at the frame once it is up,
// clicks the page's button and presses OK, as a tester would.
struct FrameVisit {
  std::string tabTitle;
  bool clicked = false;
  int ticks = 0;
};
FrameVisit g_visit;  // a thread timer's procedure has no context of its own

struct ChildQuery {
  int id;
  const char* className;
  HWND found;
};

BOOL CALLBACK FindChildWindow(HWND window, LPARAM query) {
  auto* q = reinterpret_cast<ChildQuery*>(query);
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  if ((q->className && lstrcmpiA(className, q->className) == 0) ||
      (!q->className && GetDlgCtrlID(window) == q->id)) {
    q->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindChild(HWND parent, int id, const char* className) {
  ChildQuery query = {id, className, nullptr};
  EnumChildWindows(parent, FindChildWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

// The frame: the thread's visible top-level window that holds a tab control.
BOOL CALLBACK FindFrameWindow(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || !FindChild(window, 0, WC_TABCONTROLA)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void CALLBACK VisitFrame(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND frame = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindFrameWindow, reinterpret_cast<LPARAM>(&frame));
  if (!frame) {
    // A frame that never shows must not hang the test: WM_QUIT ends every modal loop.
    if (++g_visit.ticks > 100) {
      KillTimer(nullptr, timer);
      PostQuitMessage(1);
    }
    return;
  }
  KillTimer(nullptr, timer);
  if (HWND tabs = FindChild(frame, 0, WC_TABCONTROLA)) {
    char title[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof(title);
    if (SendMessageA(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) g_visit.tabTitle = title;
  }
  if (HWND button = FindChild(frame, PROBE_BUTTON_ID, nullptr)) {
    SendMessageA(button, BM_CLICK, 0, 0);
    g_visit.clicked = true;
  }
  PostMessageA(frame, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

// The system's own property frame shows the registered page for an object, as a host does for a
// filter: the page is created by class, titled, activated and clicked, then closed and released.
TEST_F(RegistrationTest, SystemPropertyFrameShowsThePageAndReleasesIt) {
  ASSERT_EQ(Register(), S_OK);
  ComPtr<IProbe> object;
  ASSERT_EQ(CoCreateInstance(CLSID_ProbeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IProbe, object.OutVoid()),
            S_OK);
  IUnknown* objects[] = {object.Get()};
  CLSID pages[] = {CLSID_ProbePage};

  g_visit = FrameVisit();
  ASSERT_NE(SetTimer(nullptr, 0, 100, VisitFrame), 0u);
  EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Probe Frame", 1, objects, 1, pages, 0, 0, nullptr), S_OK);

  EXPECT_EQ(g_visit.tabTitle, PROBE_TITLE_TEXT);
  EXPECT_TRUE(g_visit.clicked);
  char events[1024] = {};
  ASSERT_EQ(object->GetPageEvents(events, sizeof(events)), S_OK);
  // Wine's frame neither applies nor disconnects on OK: it deactivates the page and releases it.
  const std::string shown = "connect;initdialog;activate;command:" + std::to_string(PROBE_BUTTON_ID) + ":0;";
  const std::string closed = "deactivate;destroy;";
  EXPECT_TRUE(std::string(events).starts_with(shown)) << events;
  EXPECT_TRUE(std::string(events).ends_with(closed)) << events;

  // The frame let go of the page, and the page of its site and of the object.
  object.Reset();
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

#else

// Where the dialog model's registry keeps the filter's setup data, as text a host can read.
TEST_F(RegistrationTest, FilterSetupDataIsWrittenAsReadableKeys) {
  ASSERT_EQ(Register(), S_OK);
  const std::string filter = ClassKey(CLSID_ProbeObject) + "\\Filter";
  const std::string in = filter + "\\Pin0", out = filter + "\\Pin1";
  const std::string null = PlatformGuidToString(GUID_NULL);
  const struct {
    std::string key;
    const char* name;
    std::string text;
  } texts[] = {
      {filter, "FriendlyName", "Probe Object Filter"},
      {in, "Name", "In"},
      {in, "ConnectsToFilter", null},
      {in, "ConnectsToPin", ""},
      {in + "\\MediaType0", "MajorType", PlatformGuidToString(MEDIATYPE_Video)},
      {in + "\\MediaType0", "SubType", PlatformGuidToString(MEDIASUBTYPE_YUY2)},
      {in + "\\MediaType1", "SubType", PlatformGuidToString(MEDIASUBTYPE_UYVY)},
      {out, "Name", "Out"},
      {out + "\\MediaType0", "MajorType", null},
      {out + "\\MediaType0", "SubType", null},
      {CategoryEntryKey(CLSID_ProbeObject), "FriendlyName", "Probe Object Filter"},
      {CategoryEntryKey(CLSID_ProbeObject), "CLSID", PlatformGuidToString(CLSID_ProbeObject)},
  };
  for (const auto& t : texts)
    EXPECT_EQ(ReadValue<std::string>(t.key, t.name), t.text) << t.key << " " << t.name;

  const struct {
    std::string key;
    const char* name;
    DWORD number;
  } numbers[] = {
      {filter, "Merit", 0x00100042},
      {filter, "Pins", 2},
      {in, "Rendered", 0},
      {in, "Output", 0},
      {in, "ZeroInstancesAllowed", 0},
      {in, "ManyInstancesAllowed", 0},
      {in, "MediaTypes", 2},
      {out, "Rendered", 1},
      {out, "Output", 1},
      {out, "ZeroInstancesAllowed", 0},
      {out, "ManyInstancesAllowed", 1},
      {out, "MediaTypes", 1},
      {CategoryEntryKey(CLSID_ProbeObject), "Merit", 0x00100042},
  };
  for (const auto& n : numbers)
    EXPECT_EQ(ReadValue<DWORD>(n.key, n.name), n.number) << n.key << " " << n.name;

  // Only templates with setup data are filters; nothing is written past the listed pins and types.
  EXPECT_FALSE(KeyExists(ClassKey(CLSID_ProbePage) + "\\Filter"));
  EXPECT_FALSE(KeyExists(CategoryEntryKey(CLSID_ProbePage)));
  EXPECT_FALSE(KeyExists(filter + "\\Pin2"));
  EXPECT_FALSE(KeyExists(out + "\\MediaType1"));
}

TEST(RegistrationFailureTest, RegistrationThatCannotWriteReportsTheFailure) {
  LoadedProbeModule module;
  ASSERT_NE(module.Handle(), nullptr);
  const char* previous = getenv("ZNSSHOT_REGISTRY_DIR");
  std::string saved = previous ? previous : "";
  setenv("ZNSSHOT_REGISTRY_DIR", "/dev/null/registry", 1);
  HRESULT hr = module.Entry<RegisterFunction>("DllRegisterServer")();
  if (previous) {
    setenv("ZNSSHOT_REGISTRY_DIR", saved.c_str(), 1);
  } else {
    unsetenv("ZNSSHOT_REGISTRY_DIR");
  }
  EXPECT_TRUE(FAILED(hr)) << hr;
}

#endif

}  // namespace
