// sshot_property_page.h: CSShotPropertyPage, the filter's test panel: two snapshot buttons that write
// 24-bit bitmap files.
#pragma once

#include "baseclasses/property_page.h"
#include "platform/com_ptr.h"
#include "znsshot/znsshot_interfaces.h"

// Talks to the filter only through IZNSShot and IZNSShot2, so it never switches the filter into pool
// mode. Keeps no settings: the page is never dirty.
class CSShotPropertyPage final : public CBasePropertyPage {
 public:
  CSShotPropertyPage(LPUNKNOWN pUnk, HRESULT* phr);
  ~CSShotPropertyPage() override;

  static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

  HRESULT OnConnect(IUnknown* pUnknown) override;
  HRESULT OnDisconnect() override;
  INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // The first button's SnapShotCallback: writes the picture to the file named in the page that
  // dwContext names. dwContext is the page's cookie, not its address, which would not fit a DWORD
  // on 64-bit targets; a cookie of no live page, or a NULL picture, writes nothing.
  static void DumpBitmap(BITMAP* pBitmap, DWORD dwContext);

 private:
  void OnSnapShotButton(HWND hwnd);
  void OnSnapShot2Button(HWND hwnd);
  // m_szFileName = the edit box's text, cut to 255 characters.
  void ReadFileName(HWND hwnd, int editId);
  // Writes the picture to m_szFileName; a file that cannot be made is simply not written.
  void WriteBitmap(const BITMAP& picture) const;

  char m_szFileName[256] = {};
  ComPtr<IZNSShot> m_pZNSShot;  // null while not connected
  ComPtr<IZNSShot2> m_pZNSShot2;
  DWORD m_dwCookie = 0;  // names this page among the live pages; 0 when none could be given
};
