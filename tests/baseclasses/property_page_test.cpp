// property_page_test.cpp: CBasePropertyPage driven through IPropertyPage as a property frame drives
// it, with the probe page recording what reached its virtuals and its dialog procedure.
#include <gtest/gtest.h>

#include <string>

#include "probe_module_fixture.h"
#include "probe_resources.h"

namespace {

// A frame's window to parent the page: a plain top-level window without a frame, so that its
// window and client origins agree.
HWND CreateHostWindow() {
#ifdef _WIN32
  // STATIC is a system window class, so nothing has to be registered first. WS_VISIBLE matters to
  // the tests: IsWindowVisible reports a child as visible only while its ancestors are visible
  // too.
  return CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 50, 40, 400, 300, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
#else
  return PlatformCreateHostWindow(50, 40, 400, 300);
#endif
}

// The window's rectangle relative to its parent's.
RECT RectInParent(HWND window) {
  // GetWindowRect gives screen coordinates for both windows, so subtracting the parent's top left
  // corner leaves the place inside the parent. With the host at 50,40, a page at {60, 60, 300,
  // 180} on the screen comes out as {10, 20, 250, 140}, which is kPlace.
  RECT rect = {}, parent = {};
  GetWindowRect(window, &rect);
  GetWindowRect(GetParent(window), &parent);
  return {rect.left - parent.left, rect.top - parent.top, rect.right - parent.left, rect.bottom - parent.top};
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Stands in for the frame's side of the page. It is a plain member of the fixture, so its
// reference count only records what the page holds and never controls its lifetime.
class FakePageSite : public IPropertyPageSite {
 public:
  // A refused interface leaves *ppv null and takes no reference. One pointer serves both accepted
  // interfaces because IPropertyPageSite derives from IUnknown.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyPageSite) ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  // Reaching zero must not delete the object, since the fixture owns its storage.
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
  // Each notification adds its flags in decimal and a semicolon, so the string shows both how many
  // came and in what order.
  STDMETHODIMP OnStatusChange(DWORD dwFlags) override {
    statusChanges += std::to_string(dwFlags) + ";";
    return S_OK;
  }
  STDMETHODIMP GetLocaleID(LCID* pLocaleID) override { return E_NOTIMPL; }
  STDMETHODIMP GetPageContainer(IUnknown** ppUnk) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG* pMsg) override { return E_NOTIMPL; }

  // The initial 1 is the fixture's own reference; whatever is above it belongs to the page.
  LONG refs = 1;
  std::string statusChanges;
};

class PropertyPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_module.Handle(), nullptr) << ProbeModulePath();
    ASSERT_EQ(m_module.Create(CLSID_ProbePage, IID_IPropertyPage, &m_page), S_OK);
    // This is a second reference to the same page, so the page lives until both m_page and m_probe
    // have been reset.
    ASSERT_EQ(m_page->QueryInterface(IID_IProbe, m_probe.OutVoid()), S_OK);
    ASSERT_EQ(m_module.Create(CLSID_ProbeObject, IID_IUnknown, &m_object), S_OK);
    m_host = CreateHostWindow();
    ASSERT_NE(m_host, nullptr);
  }

  // The page's two references go first, while the site, the object and the host window still
  // exist. Only then can the site's count be back at 1 and the module report that it has no live
  // objects. This also runs when SetUp stopped early, hence the test of m_host.
  void TearDown() override {
    m_probe.Reset();
    m_page.Reset();
    m_object.Reset();
    if (m_host) DestroyWindow(m_host);
    EXPECT_EQ(m_site.refs, 1);
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
  }

  // What a property frame does before it shows a page.
  void Connect() {
    ASSERT_EQ(m_page->SetPageSite(&m_site), S_OK);
    IUnknown* objects[] = {m_object.Get()};
    ASSERT_EQ(m_page->SetObjects(1, objects), S_OK);
  }

  HWND Dialog() const {
    HWND dialog = nullptr;
    EXPECT_EQ(m_probe->GetDialog(&dialog), S_OK);
    return dialog;
  }

  std::string Events() const { return EventsOf(m_probe.Get()); }

  // Left, top, right and bottom, not a size: the page is 240 wide and 120 high, which fits inside
  // the 400 by 300 host.
  const RECT kPlace = {10, 20, 250, 140};
  // Declared before the interface pointers and therefore destroyed after them: releasing them runs
  // code inside the module.
  LoadedProbeModule m_module;
  ComPtr<IPropertyPage> m_page;
  ComPtr<IProbe> m_probe;
  ComPtr<IUnknown> m_object;
  // Members are destroyed in reverse order, so the site would go before m_page does. The explicit
  // resets in TearDown keep the page from releasing a site that is gone.
  FakePageSite m_site;
  HWND m_host = nullptr;
};

TEST_F(PropertyPageTest, SetObjectsConnectsAndDisconnectsTheObject) {
  IUnknown* objects[] = {m_object.Get()};
  ASSERT_EQ(m_page->SetObjects(1, objects), S_OK);
  ComPtr<IUnknown> connected;
  ASSERT_EQ(m_probe->GetConnected(connected.Out()), S_OK);
  EXPECT_EQ(connected.Get(), m_object.Get());
  // GetConnected returned a reference of its own, which has to be dropped before the pointer is
  // filled again.
  connected.Reset();

  // A count of zero means disconnect, and the array may then be null.
  ASSERT_EQ(m_page->SetObjects(0, nullptr), S_OK);
  ASSERT_EQ(m_probe->GetConnected(connected.Out()), S_OK);
  EXPECT_EQ(connected.Get(), nullptr);
  EXPECT_EQ(Events(), "connect;disconnect;");
}

TEST_F(PropertyPageTest, SetObjectsRefusesWhatItCannotConnect) {
  IUnknown* two[] = {m_object.Get(), m_object.Get()};
  IUnknown* none[] = {nullptr};
  const struct {
    const char* what;
    ULONG count;
    IUnknown** objects;
    HRESULT expected;
  } cases[] = {
      {"more than one object", 2, two, E_UNEXPECTED},
      {"no array", 1, nullptr, E_POINTER},
      {"a null object", 1, none, E_POINTER},
  };
  for (const auto& c : cases) EXPECT_EQ(m_page->SetObjects(c.count, c.objects), c.expected) << c.what;
  // Each refusal comes before OnConnect, so the log stays empty.
  EXPECT_EQ(Events(), "");
}

TEST_F(PropertyPageTest, GetPageInfoGivesTheTitleStringAndTheDialogSize) {
  PROPPAGEINFO info = {};
  // The page is neither connected nor active yet, so title and size must be available without a
  // dialog window.
  ASSERT_EQ(m_page->GetPageInfo(&info), S_OK);
  ASSERT_NE(info.pszTitle, nullptr);
  // The empty wide literal joins the narrow one after it and makes the whole string wide.
  EXPECT_EQ(std::wstring(info.pszTitle), std::wstring(L"" PROBE_TITLE_TEXT));
  EXPECT_EQ(info.cb, sizeof(PROPPAGEINFO));
  EXPECT_EQ(info.pszDocString, nullptr);
  EXPECT_EQ(info.pszHelpFile, nullptr);
  // The title was allocated for the caller, who has to free it.
  CoTaskMemFree(info.pszTitle);

  // The size is the template's, in the pixels of the dialog's own font.
  Connect();
  ASSERT_EQ(m_page->Activate(m_host, &kPlace, FALSE), S_OK);
  // MapDialogRect turns dialog units into pixels and needs a live dialog, hence the activation
  // above. With base units of 8 by 16, for example, 140 by 60 becomes 140*8/4 = 280 by 60*16/8 =
  // 120. As left and top are 0, right and bottom are the width and height.
  RECT expected = {0, 0, PROBE_DIALOG_WIDTH, PROBE_DIALOG_HEIGHT};
  ASSERT_TRUE(MapDialogRect(Dialog(), &expected));
  EXPECT_GT(info.size.cx, 0);
  EXPECT_EQ(info.size.cx, expected.right);
  EXPECT_EQ(info.size.cy, expected.bottom);
  EXPECT_EQ(m_page->Deactivate(), S_OK);

  EXPECT_EQ(m_page->GetPageInfo(nullptr), E_POINTER);
}

TEST_F(PropertyPageTest, ActivateCreatesTheDialogAsAChildInItsPlace) {
  Connect();
  ASSERT_EQ(m_page->Activate(m_host, &kPlace, FALSE), S_OK);
  HWND dialog = Dialog();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(GetParent(dialog), m_host);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(SameRect(RectInParent(dialog), kPlace));
  // WM_INITDIALOG came with the dialog's own window, already known to the page as m_Dlg.
  EXPECT_EQ(Events(), "connect;initdialog;activate;");

  // A second activation is refused and must leave the existing dialog in place.
  EXPECT_EQ(m_page->Activate(m_host, &kPlace, FALSE), E_UNEXPECTED);
  EXPECT_EQ(Dialog(), dialog);
  EXPECT_EQ(m_page->Deactivate(), S_OK);
}

TEST_F(PropertyPageTest, ButtonClickReachesThePageAndApplyClearsWhatItDirtied) {
  Connect();
  ASSERT_EQ(m_page->Activate(m_host, &kPlace, FALSE), S_OK);
  // S_FALSE means clean and S_OK dirty. Both are success codes, so the tests compare exact values.
  EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);

  HWND button = GetDlgItem(Dialog(), PROBE_BUTTON_ID);
  ASSERT_NE(button, nullptr);
  // SendMessage returns only after the click has been handled, so the log and the dirty state can
  // be checked at once.
  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_EQ(Events(), "connect;initdialog;activate;command:" + std::to_string(PROBE_BUTTON_ID) + ":0;");
  EXPECT_EQ(m_page->IsPageDirty(), S_OK);
  EXPECT_EQ(m_site.statusChanges, std::to_string(PROPPAGESTATUS_DIRTY) + ";");

  EXPECT_EQ(m_page->Apply(), S_OK);
  EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);
  // A clean page has nothing to apply.
  EXPECT_EQ(m_page->Apply(), S_OK);
  // Apply ran twice but is logged once.
  EXPECT_EQ(Events(), "connect;initdialog;activate;command:" + std::to_string(PROBE_BUTTON_ID) + ":0;apply;");
  EXPECT_EQ(m_page->Deactivate(), S_OK);
}

TEST_F(PropertyPageTest, DeactivateDestroysTheDialogAndAllowsAnotherActivation) {
  Connect();
  ASSERT_EQ(m_page->Activate(m_host, &kPlace, FALSE), S_OK);
  HWND dialog = Dialog();
  ASSERT_EQ(m_page->Deactivate(), S_OK);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Events(), "connect;initdialog;activate;deactivate;destroy;");
  EXPECT_EQ(m_page->Deactivate(), E_UNEXPECTED);

  // The object stayed connected through the deactivation, so the log gains no second connect
  // entry.
  ASSERT_EQ(m_page->Activate(m_host, &kPlace, FALSE), S_OK);
  EXPECT_TRUE(IsWindow(Dialog()));
  EXPECT_EQ(m_page->Deactivate(), S_OK);
  EXPECT_EQ(Events(),
            "connect;initdialog;activate;deactivate;destroy;initdialog;activate;deactivate;destroy;");
}

TEST_F(PropertyPageTest, ShowAndMoveActOnTheActiveDialog) {
  Connect();
  ASSERT_EQ(m_page->Activate(m_host, &kPlace, FALSE), S_OK);
  HWND dialog = Dialog();

  EXPECT_EQ(m_page->Show(SW_HIDE), S_OK);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(m_page->Show(SW_SHOW), S_OK);
  EXPECT_TRUE(IsWindowVisible(dialog));
  const UINT kMinimize = 6;  // SW_MINIMIZE: not a page's to do
  EXPECT_EQ(m_page->Show(kMinimize), E_INVALIDARG);

  // Both the origin and the size differ from kPlace, so a move that changed only one of them would
  // fail.
  const RECT moved = {5, 6, 105, 56};
  EXPECT_EQ(m_page->Move(&moved), S_OK);
  EXPECT_TRUE(SameRect(RectInParent(dialog), moved));
  EXPECT_EQ(m_page->Move(nullptr), E_POINTER);
  EXPECT_EQ(m_page->Deactivate(), S_OK);
}

TEST_F(PropertyPageTest, InactivePageRefusesWindowCalls) {
  Connect();
  EXPECT_EQ(m_page->Show(SW_SHOW), E_UNEXPECTED);
  EXPECT_EQ(m_page->Move(&kPlace), E_UNEXPECTED);
  EXPECT_EQ(m_page->Deactivate(), E_UNEXPECTED);
  // The missing rectangle is refused before a dialog is created, as the two checks below confirm.
  EXPECT_EQ(m_page->Activate(m_host, nullptr, FALSE), E_POINTER);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Events(), "connect;");
}

TEST_F(PropertyPageTest, ApplyNeedsAConnectedObjectAndASite) {
  EXPECT_EQ(m_page->Apply(), E_UNEXPECTED);
  ASSERT_EQ(m_page->SetPageSite(&m_site), S_OK);
  EXPECT_EQ(m_page->Apply(), E_UNEXPECTED);
  IUnknown* objects[] = {m_object.Get()};
  ASSERT_EQ(m_page->SetObjects(1, objects), S_OK);
  // With both site and object set, Apply succeeds, yet the page is clean and no apply entry
  // reaches the log.
  EXPECT_EQ(m_page->Apply(), S_OK);
  ASSERT_EQ(m_page->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(m_page->Apply(), E_UNEXPECTED);
  EXPECT_EQ(Events(), "connect;disconnect;");
}

TEST_F(PropertyPageTest, PageHoldsItsSiteUntilToldToLetGo) {
  ASSERT_EQ(m_page->SetPageSite(&m_site), S_OK);
  EXPECT_EQ(m_site.refs, 2);
  // A second site is refused while one is set, and the refused call must not take another
  // reference.
  EXPECT_EQ(m_page->SetPageSite(&m_site), E_UNEXPECTED);
  EXPECT_EQ(m_site.refs, 2);
  EXPECT_EQ(m_page->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(m_site.refs, 1);
  EXPECT_EQ(m_page->SetPageSite(nullptr), E_UNEXPECTED);

  // A page released with its site still set lets go of it too (TearDown checks the count).
  ASSERT_EQ(m_page->SetPageSite(&m_site), S_OK);
}

TEST_F(PropertyPageTest, ReleasingAnActivePageTakesItsDialogWithIt) {
  Connect();
  ASSERT_EQ(m_page->Activate(m_host, &kPlace, FALSE), S_OK);
  // The handle is kept because the page can no longer be asked for it once released.
  HWND dialog = Dialog();
  IUnknown* none = nullptr;
  ASSERT_EQ(m_page->SetObjects(0, &none), S_OK);
  m_probe.Reset();
  m_page.Reset();
  EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
