// dialog.h: an in-memory model of Win32 windows and dialogs, enough for property pages to run unchanged.
#pragma once

#include "platform/posix/gdi.h"
#include "platform/posix/module.h"
#include "platform/posix/types.h"

// The model keeps windows in a table: an HWND is a key into it, never a pointer to a live object,
// so the handle of a destroyed window is recognised (IsWindow FALSE, calls fail) and never reused.
// Messages are delivered synchronously on the caller's thread; the table's lock is never held
// while a dialog procedure runs, so procedures may call back into the model. Windows have no
// non-client area: the client rectangle is the window rectangle moved to (0, 0). Screen
// coordinates are the sum of the positions of a window and its ancestors.

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

// Messages.
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_USER 0x0400
#define BM_CLICK 0x00F5

// Notification codes and WM_SIZE kinds.
#define BN_CLICKED 0
#define EN_CHANGE 0x0300
#define SIZE_RESTORED 0

// Window styles.
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_SYSMENU 0x00080000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_EX_CONTROLPARENT 0x00010000

// Dialog, edit, button and static styles.
#define DS_SETFONT 0x40
#define DS_MODALFRAME 0x80
#define DS_3DLOOK 0x0004
#define DS_CONTROL 0x0400
#define ES_LEFT 0x0000
#define ES_AUTOHSCROLL 0x0080
#define BS_PUSHBUTTON 0x00000000
#define BS_DEFPUSHBUTTON 0x00000001
#define SS_LEFT 0x00000000

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8

// SetWindowPos flags.
#define HWND_TOP ((HWND)0)
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// Window and dialog slots (the x64 layout of the dialog's extra bytes).
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + sizeof(DLGPROC))

// Dialogs.
HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
int WINAPI GetDlgCtrlID(HWND hWnd);
BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);

// Windows.
BOOL WINAPI DestroyWindow(HWND hWnd);
BOOL WINAPI IsWindow(HWND hWnd);
HWND WINAPI GetParent(HWND hWnd);
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int WINAPI GetWindowTextLengthA(HWND hWnd);
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
BOOL WINAPI IsWindowVisible(HWND hWnd);
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
BOOL WINAPI IsWindowEnabled(HWND hWnd);
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);

// Strings.
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// Resources. On Windows dialogs and strings come from the module's .rc; here the module registers
// the same data when it loads, from a table of its own, under its HINSTANCE.

// One control of a dialog template; rectangles are in dialog units.
struct PlatformDialogControl {
  int id;
  const char* className;  // "BUTTON", "EDIT" or "STATIC" (any case)
  const char* text;       // NULL for none
  DWORD style;            // WS_CHILD is implied, as in a .rc
  short x, y, cx, cy;
};

struct PlatformDialogTemplate {
  DWORD style;
  short x, y, cx, cy;
  const char* fontName;
  WORD pointSize;
  const PlatformDialogControl* controls;
  int controlCount;
};

// The model copies the template. FALSE when a control names an unknown class, or controls are
// missing; registering an id again replaces the earlier template.
BOOL PlatformRegisterDialogTemplate(HINSTANCE instance, int resourceId, const PlatformDialogTemplate* dialog);
BOOL PlatformUnregisterDialogTemplate(HINSTANCE instance, int resourceId);
BOOL PlatformRegisterString(HINSTANCE instance, UINT id, const char* text);
BOOL PlatformUnregisterString(HINSTANCE instance, UINT id);

// A top-level, visible window that can parent a property page (the property frame's place).
// Rectangle in pixels; destroy it with DestroyWindow.
HWND PlatformCreateHostWindow(int x, int y, int width, int height);

// MapDialogRect uses fixed base units for every font: 6 pixels per 4 horizontal dialog units and
// 13 pixels per 8 vertical ones (an 8-point dialog font at 96 DPI), rounded as MulDiv rounds.
constexpr int kPlatformDialogBaseUnitX = 6;
constexpr int kPlatformDialogBaseUnitY = 13;
