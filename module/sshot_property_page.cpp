// sshot_property_page.cpp: CSShotPropertyPage, the filter's test panel: two snapshot buttons that
// write 24-bit bitmap files.
#include "module/sshot_property_page.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "baseclasses/dll_entry.h"
#include "module/bitmap_file.h"
#include "module/cookie_table.h"
#include "module/drive_path.h"
#include "module/page_resources.h"
#ifndef _WIN32
#include "module/page_resources_posix.h"
#endif

namespace {

constexpr char kDefaultFileName[] = "c:\\dump1.bmp";
constexpr char kDefaultFileName2[] = "c:\\dump2.bmp";

CookieTable<CSShotPropertyPage>& LivePages() {
  static CookieTable<CSShotPropertyPage> pages;
  return pages;
}

// True when the picture the filter described lies inside the pixel memory the page gave it.
bool FitsPixelMemory(const BITMAP& picture, const BYTE* pixels, uint64_t bytes) {
  if (picture.bmBits != pixels || picture.bmWidth <= 0 || picture.bmHeight <= 0) return false;
  return static_cast<uint64_t>(picture.bmWidth) * 3 * static_cast<uint64_t>(picture.bmHeight) <= bytes;
}

}  // namespace

CSShotPropertyPage::CSShotPropertyPage(LPUNKNOWN pUnk, HRESULT* phr)
    : CBasePropertyPage(nullptr, pUnk, ZNSSHOT_PAGE_DIALOG_ID, ZNSSHOT_PAGE_TITLE_ID),
      m_dwCookie(LivePages().Add(this)) {}

CSShotPropertyPage::~CSShotPropertyPage() {
  LivePages().Remove(m_dwCookie);
}

CUnknown* CSShotPropertyPage::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
#ifndef _WIN32
  // Windows finds the dialog in the module's resources; the dialog model is given it here.
  if (!RegisterPageResources(g_hInst)) {
    if (phr) *phr = E_FAIL;
    return nullptr;
  }
#endif
  auto* page = new (std::nothrow) CSShotPropertyPage(pUnk, phr);
  if (page && page->m_dwCookie == 0) {
    delete page;
    page = nullptr;
  }
  if (!page && phr) *phr = E_OUTOFMEMORY;
  return page;
}

HRESULT CSShotPropertyPage::OnConnect(IUnknown* pUnknown) {
  if (!pUnknown) return E_POINTER;
  // Out() lets go of what a connect without a disconnect in between left. Without IZNSShot the
  // first button does nothing; the page still works with IZNSShot2.
  pUnknown->QueryInterface(IID_IZNSShot, m_pZNSShot.OutVoid());
  HRESULT hr = pUnknown->QueryInterface(IID_IZNSShot2, m_pZNSShot2.OutVoid());
  return FAILED(hr) ? E_NOINTERFACE : hr;
}

HRESULT CSShotPropertyPage::OnDisconnect() {
  if (!m_pZNSShot) return E_UNEXPECTED;
  m_pZNSShot.Reset();
  m_pZNSShot2.Reset();
  return S_OK;
}

INT_PTR CSShotPropertyPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    SetDlgItemTextA(hwnd, ZNSSHOT_IDC_SNAPSHOT_FILE, kDefaultFileName);
    SetDlgItemTextA(hwnd, ZNSSHOT_IDC_SNAPSHOT2_FILE, kDefaultFileName2);
  } else if (uMsg == WM_COMMAND) {
    const int control = LOWORD(wParam);
    if (control == ZNSSHOT_IDC_SNAPSHOT_BUTTON && m_pZNSShot) OnSnapShotButton(hwnd);
    if (control == ZNSSHOT_IDC_SNAPSHOT2_BUTTON && m_pZNSShot2) OnSnapShot2Button(hwnd);
  }
  return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

void CSShotPropertyPage::ReadFileName(HWND hwnd, int editId) {
  m_szFileName[0] = '\0';
  GetDlgItemTextA(hwnd, editId, m_szFileName, sizeof(m_szFileName));
}

void CSShotPropertyPage::OnSnapShotButton(HWND hwnd) {
  ReadFileName(hwnd, ZNSSHOT_IDC_SNAPSHOT_FILE);
  // The filter calls DumpBitmap inside this call, on this thread; its result is not shown.
  m_pZNSShot->SnapShot(DumpBitmap, m_dwCookie);
}

// A snapshot that fails (no format yet, no frame in time) writes no file: the record holds nothing
// the page could trust, and an old file is better left as it was than replaced by an empty one.
void CSShotPropertyPage::OnSnapShot2Button(HWND hwnd) {
  ReadFileName(hwnd, ZNSSHOT_IDC_SNAPSHOT2_FILE);
  LONG width = 0;
  LONG height = 0;
  if (FAILED(m_pZNSShot2->GetVideoSize(&width, &height)) || width <= 0 || height <= 0) return;
  const uint64_t bytes = static_cast<uint64_t>(width) * 3 * static_cast<uint64_t>(height);
  if (bytes > SIZE_MAX) return;
  std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[static_cast<size_t>(bytes)]);
  if (!pixels) return;
  BITMAP picture = {};
  picture.bmBits = pixels.get();
  if (FAILED(m_pZNSShot2->SnapShot(&picture, width, height))) return;
  if (!FitsPixelMemory(picture, pixels.get(), bytes)) return;
  WriteBitmap(picture);
}

void CSShotPropertyPage::DumpBitmap(BITMAP* pBitmap, DWORD dwContext) {
  if (!pBitmap) return;
  LivePages().With(dwContext, [pBitmap](const CSShotPropertyPage& page) { page.WriteBitmap(*pBitmap); });
}

void CSShotPropertyPage::WriteBitmap(const BITMAP& picture) const {
  const std::string name(m_szFileName);
  try {
    // A drive's folder is there from the start, as Wine's are; folders inside it are the user's.
    if (std::string drive = znsshot::DriveFolderOf(name); !drive.empty()) znsshot::MakeFolders(drive);
    znsshot::WriteBitmapFile(picture, znsshot::LocalFilePath(name).c_str());
  } catch (const std::bad_alloc&) {
    // Nothing is reported; the next click tries again.
  }
}
