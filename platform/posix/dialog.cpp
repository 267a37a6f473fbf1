// dialog.cpp: the in-memory window table, dialogs made from registered templates, and their messages.
#include "platform/posix/dialog.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// SendMessageA picks the message handler by this kind; hosts and statics have none of their own
// and get the default processing. Only kDialog windows use a DLGPROC, receive WM_SIZE and
// WM_DESTROY, and accept the DWLP_ indices.
enum class WindowKind { kHost, kDialog, kButton, kEdit, kStatic };

// One window's whole state, held by value in Model::windows. Code outside the lock keeps only the
// HWND and looks the record up again, because any procedure that runs in between may destroy the
// window.
struct Window {
  WindowKind kind = WindowKind::kHost;
  HWND parent = nullptr;       // the parent of a child window, the owner of a top-level one
  std::vector<HWND> children;  // in creation order, which GetDlgItem searches
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  RECT rect = {};  // relative to the parent's client area for WS_CHILD, else screen
  DLGPROC proc = nullptr;
  // A dialog procedure stores its result here through DWLP_MSGRESULT before returning nonzero, and
  // DialogMessage reads it back. It is not reset between messages, so a procedure that handles a
  // message without setting it returns the last stored value.
  LONG_PTR messageResult = 0;
  LONG_PTR dialogUser = 0;
  LONG_PTR userData = 0;
  // Set on a whole tree before WM_DESTROY goes out, so a nested DestroyWindow on any member
  // returns FALSE instead of removing records that are still being notified.
  bool destroying = false;

  bool IsChildWindow() const { return (style & WS_CHILD) != 0; }
};

// A position and size in dialog units; PlaceInPixels turns them into a pixel rectangle.
struct UnitPlacement {
  short x, y, cx, cy;
};

struct ControlTemplate {
  int id;
  WindowKind kind;
  std::string text;
  DWORD style;
  UnitPlacement units;
};

// A deep copy of a registered template, so the caller's structure and strings need not outlive the
// registration.
struct DialogTemplate {
  DWORD style;
  UnitPlacement units;
  std::vector<ControlTemplate> controls;
};

// The instance is part of the key, so two modules can register the same id without clashing.
template <typename Id>
using ResourceKey = std::pair<HINSTANCE, Id>;

// The one table of windows and resources. The mutex guards every member; it is never held while a
// dialog procedure runs.
struct Model {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Window> windows;
  // Handles go up by 4: the first window is 0x10010, the next 0x10014. Zero is never issued, so
  // looking up a null HWND finds nothing.
  uintptr_t nextHandle = 0x10010;  // handles are never reused, so a stale one stays invalid
  std::map<ResourceKey<int>, DialogTemplate> dialogs;
  std::map<ResourceKey<UINT>, std::string> strings;

  // The caller must hold the mutex, and the pointer is good only until the lock is released or the
  // window is removed.
  Window* Find(HWND handle) {
    auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == windows.end() ? nullptr : &it->second;
  }

  // Needs the mutex held. A parent has to be added before its children, since an unknown parent is
  // skipped and the new window would be in no child list. Owned top-level windows are linked too,
  // so they are destroyed along with their owner.
  HWND Add(Window window) {
    const HWND handle = reinterpret_cast<HWND>(nextHandle);
    nextHandle += 4;
    if (Window* parent = Find(window.parent)) parent->children.push_back(handle);
    windows.emplace(reinterpret_cast<uintptr_t>(handle), std::move(window));
    return handle;
  }

  // The window and its descendants, parents before children.
  void CollectTree(HWND handle, std::vector<HWND>& tree) {
    Window* window = Find(handle);
    if (window == nullptr) return;
    tree.push_back(handle);
    for (HWND child : window->children) CollectTree(child, tree);
  }

  // The tree is gathered before anything is erased, because the child lists that lead to the
  // descendants vanish with their records. The window is also unlinked from its parent first,
  // which keeps every handle in a child list resolvable.
  void Remove(HWND handle) {
    std::vector<HWND> tree;
    CollectTree(handle, tree);
    if (tree.empty()) return;
    if (Window* parent = Find(Find(handle)->parent)) std::erase(parent->children, handle);
    for (HWND member : tree) windows.erase(reinterpret_cast<uintptr_t>(member));
  }

  // Adds up the offsets along the chain of WS_CHILD windows and stops at the first top-level one,
  // whose rectangle is already in screen coordinates. A control at (10, 20) in a top-level dialog
  // at (100, 50) yields (110, 70). The client area starts at the window's own corner, as the model
  // has no borders.
  POINT ScreenOrigin(const Window& window) {
    POINT origin = {window.rect.left, window.rect.top};
    if (window.IsChildWindow()) {
      if (Window* parent = Find(window.parent)) {
        const POINT parentOrigin = ScreenOrigin(*parent);
        origin.x += parentOrigin.x;
        origin.y += parentOrigin.y;
      }
    }
    return origin;
  }

  // A child shows only if all its ancestors up to the top-level window do; hiding a dialog leaves
  // its controls' own WS_VISIBLE bits alone. A top-level window does not depend on its owner.
  bool Visible(const Window& window) {
    if ((window.style & WS_VISIBLE) == 0) return false;
    if (!window.IsChildWindow()) return true;
    Window* parent = Find(window.parent);
    return parent != nullptr && Visible(*parent);
  }
};

Model& TheModel() {
  static Model* model = new Model;  // never destroyed: windows may outlive static destructors
  return *model;
}

using Lock = std::lock_guard<std::mutex>;

// MulDiv's rounding: to the nearest integer, halves away from zero.
LONG MulDivRounded(LONG value, LONG numerator, LONG denominator) {
  // The product is taken in 64 bits so that it cannot overflow. Division truncates toward zero, so
  // the half is added or subtracted to match the sign: 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4 =
  // 11, while -7 gives (-42 - 2) / 4 = -11.
  const int64_t product = static_cast<int64_t>(value) * numerator;
  const int64_t half = denominator / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// A horizontal dialog unit is a quarter of the base width; a vertical one, below, is an eighth of
// the base height.
LONG UnitsToPixelsX(LONG units) {
  return MulDivRounded(units, kPlatformDialogBaseUnitX, 4);
}
LONG UnitsToPixelsY(LONG units) {
  return MulDivRounded(units, kPlatformDialogBaseUnitY, 8);
}

// Win32 maps a template's position and size separately, so a size never depends on where it sits.
RECT PlaceInPixels(const UnitPlacement& units) {
  // With a base width of 6, for example, x = 1 and cx = 1 both round from 1.5 to 2, giving edges 2
  // and 4. Converting the right edge 2 directly would give 3 and a width of 1.
  const LONG left = UnitsToPixelsX(units.x);
  const LONG top = UnitsToPixelsY(units.y);
  return {left, top, left + UnitsToPixelsX(units.cx), top + UnitsToPixelsY(units.cy)};
}

// Class names match without regard to case. On false, kind is left as it was, and registration of
// the template fails.
bool KindOfClass(const char* className, WindowKind& kind) {
  if (className == nullptr) return false;
  if (strcasecmp(className, "BUTTON") == 0) {
    kind = WindowKind::kButton;
  } else if (strcasecmp(className, "EDIT") == 0) {
    kind = WindowKind::kEdit;
  } else if (strcasecmp(className, "STATIC") == 0) {
    kind = WindowKind::kStatic;
  } else {
    return false;
  }
  return true;
}

// A template name is MAKEINTRESOURCEA(id) or the text "#id", as in Win32.
bool ResourceIdOfName(LPCSTR name, int& id) {
  // This test has to come first: an integer id is not a pointer, and reading name[0] would
  // dereference it.
  if (IS_INTRESOURCE(name)) {
    id = LOWORD(name);
    return true;
  }
  if (name[0] != '#' || name[1] == '\0') return false;
  int value = 0;
  for (const char* p = name + 1; *p != '\0'; ++p) {
    // Checking the value before it is multiplied keeps it from overflowing: it can reach at most
    // 65535 * 10 + 9 = 655359 before the next digit is refused. A last digit that goes too far, as
    // in "#65536", is caught by the return below, after id has been written.
    if (*p < '0' || *p > '9' || value > 0xFFFF) return false;
    value = value * 10 + (*p - '0');
  }
  id = value;
  return value <= 0xFFFF;
}

// Win32's rule for text into a caller's buffer: at most capacity - 1 characters and the NUL;
// returns the characters copied. A capacity of 0 writes nothing.
size_t CopyText(const std::string& text, LPSTR buffer, size_t capacity) {
  // "Cancel" into a capacity of 4 stores "Can" and the NUL and returns 3. The test for 0 also
  // keeps capacity - 1 from wrapping around.
  if (buffer == nullptr || capacity == 0) return 0;
  const size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
  memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return count;
}

// Sends WM_COMMAND with a control's notification to the control's parent.
void NotifyParent(HWND control, WORD code) {
  // Parent and id are copied out so that the lock is released before the message is sent. The
  // parent's procedure may call back into these functions, and the mutex is not recursive. Should
  // the parent be destroyed in between, SendMessageA finds no window and returns 0.
  HWND parent = nullptr;
  int id = 0;
  {
    Model& model = TheModel();
    Lock lock(model.mutex);
    Window* window = model.Find(control);
    if (window == nullptr || !window->IsChildWindow()) return;
    parent = window->parent;
    id = window->id;
  }
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// BM_CLICK on a disabled button is swallowed without a notification.
LRESULT ButtonProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != BM_CLICK) return DefWindowProcA(hWnd, Msg, wParam, lParam);
  if (IsWindowEnabled(hWnd)) NotifyParent(hWnd, BN_CLICKED);
  return 0;
}

LRESULT EditProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The text is stored before EN_CHANGE goes out, so a parent that reads the edit in its handler
  // sees the new text. A handler that sets the same edit's text is notified again, nested inside
  // the first notification.
  const LRESULT result = DefWindowProcA(hWnd, Msg, wParam, lParam);
  if (Msg == WM_SETTEXT && result) NotifyParent(hWnd, EN_CHANGE);  // single-line edits announce it
  return result;
}

// A dialog's procedure first; what it leaves (FALSE) gets the default processing. For handled
// messages the result is DWLP_MSGRESULT, except WM_INITDIALOG, which returns the procedure's value.
// The default leaves WM_CLOSE alone: a dialog closes only through DestroyWindow.
LRESULT DialogMessage(HWND hWnd, DLGPROC proc, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (proc != nullptr) {
    const INT_PTR handled = proc(hWnd, Msg, wParam, lParam);
    // The result is looked up by handle after the procedure returns; if the procedure destroyed
    // the dialog, the lookup yields 0.
    if (handled) return Msg == WM_INITDIALOG ? handled : GetWindowLongPtrA(hWnd, DWLP_MSGRESULT);
  }
  if (Msg == WM_CLOSE) return 0;
  return DefWindowProcA(hWnd, Msg, wParam, lParam);
}

// Applies a new rectangle; tells a dialog when its size changed.
BOOL PlaceWindow(HWND hWnd, const RECT* position, const SIZE* size) {
  // A null position or size keeps the current one, and negative extents become 0. proc stays null
  // for anything but a dialog, so controls and hosts are resized silently.
  DLGPROC proc = nullptr;
  bool resized = false;
  SIZE newSize = {};
  {
    Model& model = TheModel();
    Lock lock(model.mutex);
    Window* window = model.Find(hWnd);
    if (window == nullptr) return FALSE;
    RECT& rect = window->rect;
    // Has to be read before a new position collapses rect to a single point below; otherwise a
    // pure move would lose the size.
    const SIZE oldSize = {rect.right - rect.left, rect.bottom - rect.top};
    newSize = size ? SIZE{size->cx < 0 ? 0 : size->cx, size->cy < 0 ? 0 : size->cy} : oldSize;
    if (position) rect = {position->left, position->top, position->left, position->top};
    rect.right = rect.left + newSize.cx;
    rect.bottom = rect.top + newSize.cy;
    resized = newSize.cx != oldSize.cx || newSize.cy != oldSize.cy;
    if (window->kind == WindowKind::kDialog) proc = window->proc;
  }
  // Runs after the lock is released, since the procedure may well move its controls from WM_SIZE.
  // A move that keeps the size sends nothing.
  if (resized && proc != nullptr) {
    DialogMessage(hWnd, proc, WM_SIZE, SIZE_RESTORED, MAKELPARAM(newSize.cx, newSize.cy));
  }
  return TRUE;
}

}  // namespace

// The copy is built and checked in full before the table is touched, so a bad control leaves any
// earlier registration in place. Registering the same instance and id again replaces the template
// for dialogs created later.
BOOL PlatformRegisterDialogTemplate(HINSTANCE instance, int resourceId,
                                    const PlatformDialogTemplate* dialog) {
  if (dialog == nullptr || dialog->controlCount < 0 ||
      (dialog->controlCount > 0 && dialog->controls == nullptr)) {
    return FALSE;
  }
  DialogTemplate copy{dialog->style, {dialog->x, dialog->y, dialog->cx, dialog->cy}, {}};
  for (int i = 0; i < dialog->controlCount; ++i) {
    const PlatformDialogControl& control = dialog->controls[i];
    WindowKind kind = WindowKind::kStatic;
    if (!KindOfClass(control.className, kind)) return FALSE;
    // WS_CHILD is forced on because the rest of the model relies on it: it makes the control's
    // rectangle relative to the dialog, lets GetDlgCtrlID report its id and lets NotifyParent
    // reach the dialog.
    copy.controls.push_back({control.id,
                             kind,
                             control.text ? control.text : "",
                             control.style | WS_CHILD,
                             {control.x, control.y, control.cx, control.cy}});
  }
  Model& model = TheModel();
  Lock lock(model.mutex);
  model.dialogs[{instance, resourceId}] = std::move(copy);
  return TRUE;
}

// Dialogs already created are unaffected, since they hold their own copies of everything in the
// template.
BOOL PlatformUnregisterDialogTemplate(HINSTANCE instance, int resourceId) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  return model.dialogs.erase({instance, resourceId}) ? TRUE : FALSE;
}

// The text is copied, and a second registration under the same instance and id replaces the first.
BOOL PlatformRegisterString(HINSTANCE instance, UINT id, const char* text) {
  if (text == nullptr) return FALSE;
  Model& model = TheModel();
  Lock lock(model.mutex);
  model.strings[{instance, id}] = text;
  return TRUE;
}

BOOL PlatformUnregisterString(HINSTANCE instance, UINT id) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  return model.strings.erase({instance, id}) ? TRUE : FALSE;
}

// Makes a top-level window without parent or procedure, for dialogs to be created under.
// Notifications sent to it get the default processing, and negative extents count as 0.
HWND PlatformCreateHostWindow(int x, int y, int width, int height) {
  Window host;
  host.kind = WindowKind::kHost;
  host.style = WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN;
  host.exStyle = WS_EX_CONTROLPARENT;
  host.rect = {x, y, x + (width < 0 ? 0 : width), y + (height < 0 ? 0 : height)};
  Model& model = TheModel();
  Lock lock(model.mutex);
  return model.Add(std::move(host));
}

// Builds the dialog and all its controls under one lock, so no other thread sees it half made,
// then sends WM_INITDIALOG unlocked. Returns nullptr for a bad name, an unregistered template, an
// unknown parent, or a WS_CHILD template without a parent.
HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  int resourceId = 0;
  if (!ResourceIdOfName(lpTemplateName, resourceId)) return nullptr;

  HWND dialog = nullptr;
  HWND focus = nullptr;
  bool showAfterInit = false;
  {
    Model& model = TheModel();
    Lock lock(model.mutex);
    auto found = model.dialogs.find({hInstance, resourceId});
    if (found == model.dialogs.end()) return nullptr;
    const DialogTemplate& source = found->second;
    // Both parent checks come before the first Add, so a refusal leaves no window behind.
    if (hWndParent != nullptr && model.Find(hWndParent) == nullptr) return nullptr;
    if ((source.style & WS_CHILD) && hWndParent == nullptr) return nullptr;

    Window window;
    window.kind = WindowKind::kDialog;
    window.parent = hWndParent;
    window.style = source.style & ~WS_VISIBLE;  // shown once WM_INITDIALOG is done, as Win32 does
    window.rect = PlaceInPixels(source.units);
    if (!window.IsChildWindow()) {
      // A top-level dialog is placed relative to its owner's client area.
      if (Window* owner = model.Find(hWndParent)) {
        // A dialog placed at pixel (10, 10) with its owner at screen (100, 50) ends up at (110,
        // 60). The offset is applied once, here; moving the owner later does not carry the dialog
        // along.
        const POINT origin = model.ScreenOrigin(*owner);
        window.rect = {window.rect.left + origin.x, window.rect.top + origin.y, window.rect.right + origin.x,
                       window.rect.bottom + origin.y};
      }
    }
    window.proc = lpDialogFunc;
    showAfterInit = (source.style & WS_VISIBLE) != 0;
    // The dialog goes in before its controls, because Add links each control to a parent that must
    // already be in the table.
    dialog = model.Add(std::move(window));

    for (const ControlTemplate& control : source.controls) {
      Window item;
      item.kind = control.kind;
      item.parent = dialog;
      item.id = control.id;
      item.style = control.style;
      item.text = control.text;
      item.rect = PlaceInPixels(control.units);
      const HWND handle = model.Add(std::move(item));
      const DWORD focusable = WS_TABSTOP | WS_VISIBLE;
      // The first control that is a visible tab stop and not disabled becomes the wParam of
      // WM_INITDIALOG, or null if there is none. The mask includes WS_DISABLED so that a disabled
      // control fails the comparison.
      if (focus == nullptr && (control.style & (focusable | WS_DISABLED)) == focusable) focus = handle;
    }
  }

  DialogMessage(dialog, lpDialogFunc, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), dwInitParam);
  if (!IsWindow(dialog)) return nullptr;  // the procedure destroyed it during WM_INITDIALOG
  if (showAfterInit) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  Model& model = TheModel();
  // WM_DESTROY reaches the window, then its descendants, while all of them are still valid.
  std::vector<std::pair<HWND, DLGPROC>> notify;
  {
    // Marks the tree and copies out the dialogs' procedures in one locked step, so that WM_DESTROY
    // can be sent without the lock. FALSE means the window is unknown or already being destroyed.
    Lock lock(model.mutex);
    Window* window = model.Find(hWnd);
    if (window == nullptr || window->destroying) return FALSE;
    std::vector<HWND> tree;
    model.CollectTree(hWnd, tree);
    for (HWND member : tree) {
      Window* w = model.Find(member);
      w->destroying = true;
      if (w->kind == WindowKind::kDialog) notify.emplace_back(member, w->proc);
    }
  }
  for (const auto& [handle, proc] : notify) DialogMessage(handle, proc, WM_DESTROY, 0, 0);
  Lock lock(model.mutex);
  // Remove walks the tree afresh, so windows created under it during WM_DESTROY go as well.
  model.Remove(hWnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  return model.Find(hWnd) != nullptr;
}

// For a top-level window this is its owner; nullptr means either no parent or an unknown window.
HWND WINAPI GetParent(HWND hWnd) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  return window ? window->parent : nullptr;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* dialog = model.Find(hDlg);
  if (dialog == nullptr) return nullptr;
  // Only direct children are searched, and with duplicate ids the one created first wins.
  for (HWND child : dialog->children) {
    if (model.Find(child)->id == nIDDlgItem) return child;
  }
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  return window && window->IsChildWindow() ? window->id : 0;
}

// Runs the handler synchronously on the calling thread. Kind and procedure are copied out under
// the lock, which is released before dispatch; an unknown window yields 0.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  WindowKind kind;
  DLGPROC proc = nullptr;
  {
    Model& model = TheModel();
    Lock lock(model.mutex);
    Window* window = model.Find(hWnd);
    if (window == nullptr) return 0;
    kind = window->kind;
    proc = window->proc;
  }
  switch (kind) {
    case WindowKind::kDialog:
      return DialogMessage(hWnd, proc, Msg, wParam, lParam);
    case WindowKind::kButton:
      return ButtonProc(hWnd, Msg, wParam, lParam);
    case WindowKind::kEdit:
      return EditProc(hWnd, Msg, wParam, lParam);
    default:
      return DefWindowProcA(hWnd, Msg, wParam, lParam);
  }
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Handled before the lock is taken, because DestroyWindow locks the mutex itself. Dialogs do not
  // get here with WM_CLOSE, as DialogMessage stops it first.
  if (Msg == WM_CLOSE) {
    DestroyWindow(hWnd);
    return 0;
  }
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  if (window == nullptr) return 0;
  switch (Msg) {
    // Null text is stored as empty. The TRUE returned is what EditProc and SetWindowTextA take as
    // success.
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      window->text = text ? text : "";
      return TRUE;
    }
    case WM_GETTEXT:
      return static_cast<LRESULT>(CopyText(window->text, reinterpret_cast<LPSTR>(lParam), wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(window->text.size());
    default:
      return 0;
  }
}

// A missing item gives 0, which cannot be told apart from a message result of 0.
LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  if (!IsWindow(hWnd)) return FALSE;
  // Sent as a message, not written to the record directly, so that a dialog procedure can handle
  // it and an edit announces EN_CHANGE.
  return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (lpString == nullptr || nMaxCount <= 0) return 0;
  // Emptied first so that the caller has a terminated string even when the window is unknown or a
  // dialog procedure handles WM_GETTEXT without writing. nMaxCount includes the NUL.
  lpString[0] = '\0';
  return static_cast<int>(
      SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
  return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextA(item, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  // GetWindowTextA is not reached when the item is missing, so the buffer has to be emptied here
  // too.
  if (lpString != nullptr && cchMax > 0) lpString[0] = '\0';
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? static_cast<UINT>(GetWindowTextA(item, lpString, cchMax)) : 0;
}

// Converts each of the four edges by itself, unlike PlaceInPixels, so a rectangle that does not
// start at 0 can come out a pixel wider or narrower than a control of the same units. The window
// is only checked to be a dialog; its own state does not affect the result.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  {
    Model& model = TheModel();
    Lock lock(model.mutex);
    Window* window = model.Find(hDlg);
    if (window == nullptr || window->kind != WindowKind::kDialog) return FALSE;
  }
  *lpRect = {UnitsToPixelsX(lpRect->left), UnitsToPixelsY(lpRect->top), UnitsToPixelsX(lpRect->right),
             UnitsToPixelsY(lpRect->bottom)};
  return TRUE;
}

// Every command but SW_HIDE simply sets WS_VISIBLE. The result is the window's own earlier bit,
// regardless of hidden ancestors, and no message is sent.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  if (window == nullptr) return FALSE;
  const bool wasVisible = (window->style & WS_VISIBLE) != 0;
  if (nCmdShow == SW_HIDE) {
    window->style &= ~WS_VISIBLE;
  } else {
    window->style |= WS_VISIBLE;
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  return window && model.Visible(*window) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call succeeded; an unknown
// window also gives FALSE.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  if (window == nullptr) return FALSE;
  const bool wasDisabled = (window->style & WS_DISABLED) != 0;
  if (bEnable) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
  }
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit only, so a control in a disabled dialog still counts as enabled.
BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  return window && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  // PlaceWindow reads only left and top of the position; the size travels separately.
  const RECT position = {X, Y, X, Y};
  const SIZE size = {nWidth, nHeight};
  return PlaceWindow(hWnd, &position, &size);
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  const RECT position = {X, Y, X, Y};
  const SIZE size = {cx, cy};
  if (!PlaceWindow(hWnd, (uFlags & SWP_NOMOVE) ? nullptr : &position,
                   (uFlags & SWP_NOSIZE) ? nullptr : &size)) {
    return FALSE;
  }
  // Visibility changes after the move and any WM_SIZE. With both flags given, the window ends up
  // hidden.
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  if (window == nullptr) return FALSE;
  // The stored rectangle may be relative to a parent, so only its width and height are used, added
  // to the screen origin.
  const POINT origin = model.ScreenOrigin(*window);
  *lpRect = {origin.x, origin.y, origin.x + (window->rect.right - window->rect.left),
             origin.y + (window->rect.bottom - window->rect.top)};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  if (window == nullptr) return FALSE;
  *lpRect = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  return hWnd == nullptr || IsWindow(hWnd);  // nothing is painted in the model
}

// Returns the value replaced, or 0 for an unknown window or an index this window does not support,
// so a 0 does not by itself signal failure.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  if (window == nullptr) return 0;
  LONG_PTR* slot = nullptr;
  LONG_PTR previous = 0;
  switch (nIndex) {
    case GWL_STYLE:
      // Going through LONG sign-extends the 32-bit style as Win32 does: 0x80000000 is returned as
      // -2147483648.
      previous = static_cast<LONG>(window->style);
      window->style = static_cast<DWORD>(dwNewLong);
      return previous;
    case GWL_EXSTYLE:
      previous = static_cast<LONG>(window->exStyle);
      window->exStyle = static_cast<DWORD>(dwNewLong);
      return previous;
    case GWLP_ID:
      previous = window->id;
      window->id = static_cast<int>(dwNewLong);
      return previous;
    case GWLP_USERDATA:
      slot = &window->userData;
      break;
    default:
      // The DWLP_ indices are meaningful for dialogs only; other kinds have no such slots.
      if (window->kind != WindowKind::kDialog) return 0;
      if (nIndex == DWLP_MSGRESULT) slot = &window->messageResult;
      if (nIndex == static_cast<int>(DWLP_USER)) slot = &window->dialogUser;
      if (nIndex == static_cast<int>(DWLP_DLGPROC)) {
        previous = reinterpret_cast<LONG_PTR>(window->proc);
        // Takes effect with the next message sent, since SendMessageA reads the procedure afresh
        // for each one.
        window->proc = reinterpret_cast<DLGPROC>(dwNewLong);
        return previous;
      }
      break;
  }
  if (slot == nullptr) return 0;
  previous = *slot;
  *slot = dwNewLong;
  return previous;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
  Model& model = TheModel();
  Lock lock(model.mutex);
  Window* window = model.Find(hWnd);
  if (window == nullptr) return 0;
  switch (nIndex) {
    case GWL_STYLE:
      return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(window->exStyle);
    case GWLP_ID:
      return window->id;
    case GWLP_USERDATA:
      return window->userData;
    default:
      if (window->kind != WindowKind::kDialog) return 0;
      if (nIndex == DWLP_MSGRESULT) return window->messageResult;
      if (nIndex == static_cast<int>(DWLP_USER)) return window->dialogUser;
      if (nIndex == static_cast<int>(DWLP_DLGPROC)) return reinterpret_cast<LONG_PTR>(window->proc);
      return 0;
  }
}

// Both the new and the returned value are cut to a LONG, so a 64-bit pointer must go through
// SetWindowLongPtrA instead.
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
  return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax <= 0) return 0;
  Model& model = TheModel();
  Lock lock(model.mutex);
  auto found = model.strings.find({hInstance, uID});
  if (found == model.strings.end()) {
    // An unknown id leaves an empty string rather than the buffer's old contents.
    lpBuffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(CopyText(found->second, lpBuffer, static_cast<size_t>(cchBufferMax)));
}
