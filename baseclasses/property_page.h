// property_page.h: CBasePropertyPage, IPropertyPage over a dialog resource of the module.
#pragma once

#include "baseclasses/unknown.h"
#include "platform/com.h"

// A page for one object at a time. The dialog (resource m_DialogId of the module, a child template)
// is created by Activate as a child of the frame's window and destroyed by Deactivate; every message
// it receives reaches OnReceiveMessage. The title is string resource m_TitleId.
class CBasePropertyPage : public IPropertyPage, public CUnknown {
 public:
  CBasePropertyPage(LPCTSTR pName, LPUNKNOWN pUnk, int DialogId, int TitleId);
  ~CBasePropertyPage() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // What a derived page overrides; each default does nothing and succeeds.
  virtual HRESULT OnConnect(IUnknown* pUnknown) { return S_OK; }
  virtual HRESULT OnDisconnect() { return S_OK; }
  virtual HRESULT OnActivate() { return S_OK; }
  virtual HRESULT OnDeactivate() { return S_OK; }
  virtual HRESULT OnApplyChanges() { return S_OK; }
  // The dialog procedure's answer; the default passes the message to DefWindowProc.
  virtual INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // IPropertyPage
  STDMETHODIMP SetPageSite(LPPROPERTYPAGESITE pPageSite) override;
  STDMETHODIMP Activate(HWND hwndParent, LPCRECT prect, BOOL fModal) override;
  STDMETHODIMP Deactivate() override;
  STDMETHODIMP GetPageInfo(LPPROPPAGEINFO pPageInfo) override;
  STDMETHODIMP SetObjects(ULONG cObjects, LPUNKNOWN* ppUnk) override;
  STDMETHODIMP Show(UINT nCmdShow) override;
  STDMETHODIMP Move(LPCRECT prect) override;
  STDMETHODIMP IsPageDirty() override { return m_bDirty ? S_OK : S_FALSE; }
  STDMETHODIMP Apply() override;
  STDMETHODIMP Help(LPCOLESTR pszHelpDir) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(LPMSG pMsg) override { return E_NOTIMPL; }

 protected:
  HWND m_hwnd = nullptr;  // the dialog, from Activate to Deactivate
  HWND m_Dlg = nullptr;   // the same window, known from its WM_INITDIALOG on
  LPPROPERTYPAGESITE m_pPageSite = nullptr;
  BOOL m_bDirty = FALSE;
  int m_TitleId;
  int m_DialogId;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  HRESULT DialogSize(SIZE* size) const;

  BOOL m_bObjectSet = FALSE;
};
