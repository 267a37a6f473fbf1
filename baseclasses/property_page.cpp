// property_page.cpp: CBasePropertyPage, IPropertyPage over a dialog resource of the module.
#include "baseclasses/property_page.h"

#include <new>
#include <string>

#include "baseclasses/dll_entry.h"
#include "baseclasses/text_conversion.h"

namespace {

// Shows a dialog resource as a property page that a frame drives through IPropertyPage. The frame
// gives the page a site and an object, then Activate creates the dialog, and DialogProc routes its
// messages to the page through the pointer kept in the window's DWLP_USER slot. m_hwnd says
// whether the dialog exists and guards Activate, Deactivate, Show and Move, while Apply depends on
// the site and the connected object instead. GetPageInfo needs none of this state, since it
// measures a short-lived dialog of its own.
constexpr int kMaxTitle = 256;

// A missing string gives an empty title, not an error. kMaxTitle includes the terminating zero, so
// a longer title is cut to 255 characters.
std::wstring LoadTitle(int id) {
#ifdef _WIN32
  WCHAR title[kMaxTitle];
  int length = LoadStringW(g_hInst, id, title, kMaxTitle);
  return std::wstring(title, length > 0 ? length : 0);
#else
  char title[kMaxTitle];
  return LoadStringA(g_hInst, id, title, kMaxTitle) > 0 ? WideText(title) : std::wstring();
#endif
}

// The copy lives in COM task memory because the frame that receives the title frees it with
// CoTaskMemFree. Null when the allocation fails.
LPOLESTR TaskMemCopy(const std::wstring& text) {
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (copy) {
    // Copied one element at a time, since wchar_t and OLECHAR need not have the same width outside
    // Windows.
    for (size_t i = 0; i < text.size(); ++i) copy[i] = static_cast<OLECHAR>(text[i]);
    copy[text.size()] = 0;
  }
  return copy;
}

// FALSE leaves each message to the default dialog handling. With this procedure the measured
// dialog runs none of the page's own code.
INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM) {
  return FALSE;
}

// A child template needs a parent even to be measured: the desktop on Windows; the dialog model has
// none, so a host window stands in for the moment.
class MeasuringParent {
 public:
#ifdef _WIN32
  HWND Get() const {
    return GetDesktopWindow();
  }
#else
  MeasuringParent() : m_hwnd(PlatformCreateHostWindow(0, 0, 1, 1)) {}
  ~MeasuringParent() {
    if (m_hwnd) DestroyWindow(m_hwnd);
  }
  // A copy would destroy the same window a second time.
  MeasuringParent(const MeasuringParent&) = delete;
  MeasuringParent& operator=(const MeasuringParent&) = delete;
  HWND Get() const {
    return m_hwnd;
  }

 private:
  HWND m_hwnd;
#endif
};

// Null until WM_INITDIALOG has stored the pointer, and again once the page's destructor has
// cleared it.
CBasePropertyPage* PageOf(HWND hwnd) {
  return reinterpret_cast<CBasePropertyPage*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

}  // namespace

CBasePropertyPage::CBasePropertyPage(LPCTSTR pName, LPUNKNOWN pUnk, int DialogId, int TitleId)
    : CUnknown(pName, pUnk), m_TitleId(TitleId), m_DialogId(DialogId) {}

CBasePropertyPage::~CBasePropertyPage() {
  // Still set only when the page is released without a Deactivate.
  if (m_hwnd) {
    // The page is going: the window's last messages must not reach it.
    SetWindowLongPtrA(m_hwnd, DWLP_USER, 0);
    DestroyWindow(m_hwnd);
  }
  if (m_pPageSite) m_pPageSite->Release();
}

STDMETHODIMP CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (IsEqualIID(riid, IID_IPropertyPage)) return GetInterface(static_cast<IPropertyPage*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

INT_PTR CBasePropertyPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

INT_PTR CALLBACK CBasePropertyPage::DialogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CBasePropertyPage* page = nullptr;
  if (uMsg == WM_INITDIALOG) {
    page = reinterpret_cast<CBasePropertyPage*>(lParam);
    // Activate passes the page as the creation parameter, which arrives here as lParam. Both
    // assignments come before the message is handed on, so a derived page can use m_Dlg while
    // handling WM_INITDIALOG; m_hwnd is set only after CreateDialogParamA returns.
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    page->m_Dlg = hwnd;
  } else {
    page = PageOf(hwnd);
  }
  // Messages before WM_INITDIALOG (WM_SETFONT) have no page yet.
  if (!page) return FALSE;
  return page->OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

STDMETHODIMP CBasePropertyPage::SetPageSite(LPPROPERTYPAGESITE pPageSite) {
  if (pPageSite) {
    // A site has to be taken back with null before another is set; otherwise the reference on the
    // first would be lost.
    if (m_pPageSite) return E_UNEXPECTED;
    m_pPageSite = pPageSite;
    m_pPageSite->AddRef();
  } else {
    if (!m_pPageSite) return E_UNEXPECTED;
    m_pPageSite->Release();
    m_pPageSite = nullptr;
  }
  return S_OK;
}

// One object connects, zero disconnects, and two or more are refused. m_bObjectSet follows the
// result of OnConnect, so Apply is refused after a failed connect.
STDMETHODIMP CBasePropertyPage::SetObjects(ULONG cObjects, LPUNKNOWN* ppUnk) {
  if (cObjects == 1) {
    if (!ppUnk || !*ppUnk) return E_POINTER;
    HRESULT hr = OnConnect(*ppUnk);
    m_bObjectSet = SUCCEEDED(hr);
    return hr;
  }
  if (cObjects == 0) {
    // Cleared before OnDisconnect, so the page counts as having no object even if that fails.
    m_bObjectSet = FALSE;
    return OnDisconnect();
  }
  return E_UNEXPECTED;
}

STDMETHODIMP CBasePropertyPage::Activate(HWND hwndParent, LPCRECT prect, BOOL fModal) {
  if (!prect) return E_POINTER;
  if (m_hwnd) return E_UNEXPECTED;

  HWND hwnd = CreateDialogParamA(g_hInst, MAKEINTRESOURCEA(m_DialogId), hwndParent, DialogProc,
                                 reinterpret_cast<LPARAM>(this));
  if (!hwnd) return E_OUTOFMEMORY;
  m_hwnd = hwnd;

  // The dialog exists by now but is not yet placed, so a derived page can fill its controls here.
  HRESULT hr = OnActivate();
  if (FAILED(hr)) {
    DestroyWindow(m_hwnd);
    // Clearing both handles lets a later Activate try again; OnDeactivate is not called for a page
    // that never became active.
    m_hwnd = m_Dlg = nullptr;
    return hr;
  }
  Move(prect);
  return Show(SW_SHOWNORMAL);
}

STDMETHODIMP CBasePropertyPage::Deactivate() {
  if (!m_hwnd) return E_UNEXPECTED;
  // Called while the dialog still exists, so a derived page can read its controls. A failure is
  // reported but does not keep the window.
  HRESULT hr = OnDeactivate();
  DestroyWindow(m_hwnd);
  m_hwnd = m_Dlg = nullptr;
  return FAILED(hr) ? hr : S_OK;
}

STDMETHODIMP CBasePropertyPage::GetPageInfo(LPPROPPAGEINFO pPageInfo) {
  if (!pPageInfo) return E_POINTER;
  SIZE size = {};
  HRESULT hr = DialogSize(&size);
  if (FAILED(hr)) return hr;

  LPOLESTR title = nullptr;
  // Building the strings can throw, and an exception must not cross a COM call. The title then
  // stays null and the test below reports it.
  try {
    title = TaskMemCopy(LoadTitle(m_TitleId));
  } catch (const std::bad_alloc&) {
  }
  if (!title) return E_OUTOFMEMORY;

  // Filled in only after everything that can fail, so a failed call leaves the caller's structure
  // untouched.
  pPageInfo->cb = sizeof(PROPPAGEINFO);
  pPageInfo->pszTitle = title;
  pPageInfo->size = size;
  pPageInfo->pszDocString = nullptr;
  pPageInfo->pszHelpFile = nullptr;
  pPageInfo->dwHelpContext = 0;
  return S_OK;
}

// The size in pixels depends on the dialog font, so it is measured on a dialog made from the
// template for the purpose and destroyed at once.
HRESULT CBasePropertyPage::DialogSize(SIZE* size) const {
  MeasuringParent parent;
  HWND dialog = CreateDialogParamA(g_hInst, MAKEINTRESOURCEA(m_DialogId), parent.Get(), IgnoreMessages, 0);
  if (!dialog) return E_FAIL;
  RECT rect = {};
  BOOL measured = GetWindowRect(dialog, &rect);
  DestroyWindow(dialog);
  if (!measured) return E_FAIL;
  size->cx = rect.right - rect.left;
  size->cy = rect.bottom - rect.top;
  return S_OK;
}

STDMETHODIMP CBasePropertyPage::Show(UINT nCmdShow) {
  if (!m_hwnd) return E_UNEXPECTED;
  if (nCmdShow != SW_SHOW && nCmdShow != SW_SHOWNORMAL && nCmdShow != SW_HIDE) return E_INVALIDARG;
  ShowWindow(m_hwnd, static_cast<int>(nCmdShow));
  return S_OK;
}

STDMETHODIMP CBasePropertyPage::Move(LPCRECT prect) {
  if (!prect) return E_POINTER;
  if (!m_hwnd) return E_UNEXPECTED;
  // The frame gives corners, MoveWindow wants a size: left 10 and right 210 make a width of 200.
  MoveWindow(m_hwnd, prect->left, prect->top, prect->right - prect->left, prect->bottom - prect->top, TRUE);
  return S_OK;
}

STDMETHODIMP CBasePropertyPage::Apply() {
  if (!m_bObjectSet || !m_pPageSite) return E_UNEXPECTED;
  // With nothing changed, OnApplyChanges is not called. A failed apply leaves m_bDirty set, so the
  // changes can be applied again.
  if (!m_bDirty) return S_OK;
  HRESULT hr = OnApplyChanges();
  if (SUCCEEDED(hr)) m_bDirty = FALSE;
  return hr;
}
