// probe_page.cpp: the probe module's property page, which records what the base class calls.
#include "probe_page.h"

#include <cstdio>
#include <new>

#include "probe_resources.h"

// Logs the base class's calls and three window messages through Note, then hands the whole log to
// the connected object, so that object holds a complete copy even after the page is destroyed. The
// page keeps one reference to the object, taken in OnConnect and given back in OnDisconnect, in
// the next OnConnect or in the destructor.
ProbePage::ProbePage(LPUNKNOWN pUnk) : CBasePropertyPage(nullptr, pUnk, PROBE_DIALOG_ID, PROBE_TITLE_ID) {}

ProbePage::~ProbePage() {
  // A page released without OnDisconnect still holds its reference here; no event is noted for
  // this.
  if (m_pConnected) m_pConnected->Release();
}

// A page is never aggregated. It is refused after it was made, so that the class factory has to
// destroy a half-made object.
CUnknown* ProbePage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
  auto* page = new (std::nothrow) ProbePage(pUnk);
  if (!page) {
    *phr = E_OUTOFMEMORY;
  } else if (pUnk) {
    *phr = CLASS_E_NOAGGREGATION;
  }
  return page;
}

STDMETHODIMP ProbePage::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (IsEqualIID(riid, IID_IProbe)) return GetInterface(static_cast<IProbe*>(this), ppv);
  return CBasePropertyPage::NonDelegatingQueryInterface(riid, ppv);
}

void ProbePage::Note(const char* event) {
  m_events.Add(event);
  IProbe* object = nullptr;
  // IProbe is asked for anew at each event and released at once, so an object without that
  // interface is simply skipped.
  if (m_pConnected &&
      SUCCEEDED(m_pConnected->QueryInterface(IID_IProbe, reinterpret_cast<void**>(&object)))) {
    object->SetPageEvents(m_events.Text());
    object->Release();
  }
}

HRESULT ProbePage::OnConnect(IUnknown* pUnknown) {
  if (m_pConnected) m_pConnected->Release();
  m_pConnected = pUnknown;
  m_pConnected->AddRef();
  // Noted after m_pConnected is set, so the new object's copy already includes its own "connect".
  Note("connect");
  return S_OK;
}

HRESULT ProbePage::OnDisconnect() {
  // Noted before the release, while the object can still receive it; the event is logged even if
  // nothing is connected.
  Note("disconnect");
  if (!m_pConnected) return E_UNEXPECTED;
  m_pConnected->Release();
  m_pConnected = nullptr;
  return S_OK;
}

HRESULT ProbePage::OnActivate() {
  Note("activate");
  return S_OK;
}

HRESULT ProbePage::OnDeactivate() {
  Note("deactivate");
  return S_OK;
}

HRESULT ProbePage::OnApplyChanges() {
  Note("apply");
  return S_OK;
}

INT_PTR ProbePage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      Note(hwnd == m_Dlg ? "initdialog" : "initdialog:stray");
      break;
    case WM_COMMAND: {
      char event[48];
      // The low word is the control's id and the high word its notification code: a click on the
      // button gives "command:1100:0". The longest text, "command:65535:65535", has 19 characters
      // and fits.
      std::snprintf(event, sizeof(event), "command:%u:%u", LOWORD(wParam), HIWORD(wParam));
      Note(event);
      if (LOWORD(wParam) == PROBE_BUTTON_ID && HIWORD(wParam) == BN_CLICKED) {
        // The flag is set before the site is told, so a site that asks at once finds the page
        // dirty.
        m_bDirty = TRUE;
        if (m_pPageSite) m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
      }
      break;
    }
    case WM_DESTROY:
      Note("destroy");
      break;
  }
  return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

STDMETHODIMP ProbePage::GetConnected(IUnknown** ppUnk) {
  if (!ppUnk) return E_POINTER;
  *ppUnk = m_pConnected;
  if (m_pConnected) m_pConnected->AddRef();
  return S_OK;
}

STDMETHODIMP ProbePage::GetDialog(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = m_hwnd;
  return S_OK;
}
