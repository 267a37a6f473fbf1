// frame_windows.h: finding the system property frame and the controls of the page inside it.
#pragma once

#include <windows.h>

#include <string>

// After windows.h, which it needs.
#include <commctrl.h>

namespace znsshot::test {

struct ChildQuery {
  int id;
  const char* className;  // NULL: look for the id
  HWND found;
};

inline BOOL CALLBACK FindChildWindow(HWND window, LPARAM query) {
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

// The first descendant of parent with the class name, or with the control id.
inline HWND FindChild(HWND parent, int id, const char* className) {
  ChildQuery query = {id, className, nullptr};
  EnumChildWindows(parent, FindChildWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

inline BOOL CALLBACK FindFrameWindow(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || !FindChild(window, 0, WC_TABCONTROLA)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The thread's visible top-level window that holds a tab control; NULL while there is none.
inline HWND FindPropertyFrame() {
  HWND frame = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindFrameWindow, reinterpret_cast<LPARAM>(&frame));
  return frame;
}

// The text of the frame's first tab.
inline std::string FirstTabTitle(HWND frame) {
  HWND tabs = FindChild(frame, 0, WC_TABCONTROLA);
  char title[64] = {};
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = title;
  item.cchTextMax = sizeof(title);
  if (!tabs || !SendMessageA(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return std::string();
  return title;
}

}  // namespace znsshot::test
