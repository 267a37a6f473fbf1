// dialog_test.cpp: dialogs, controls and their messages, checked against the Win32 contract.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"

namespace {

// The property page's layout: the controls every test dialog is made of.
struct TestControl {
  int id;
  const char* className;
  const char* text;
  DWORD style;
  // Position and size in dialog units, not pixels; their pixel size depends on the dialog's font.
  short x, y, cx, cy;
};

constexpr int kFirstButton = 1000;
constexpr int kFirstEdit = 1001;
constexpr int kSecondButton = 1002;
constexpr int kSecondEdit = 1003;

// PlacementFollowsDialogUnitsAndMoves repeats the second edit's 7, 53, 116, 15 as literals, and
// other tests rely on the "SnapShot" button text: change them together.
const TestControl kControls[] = {
    {kFirstButton, "BUTTON", "SnapShot", WS_VISIBLE | WS_TABSTOP, 127, 25, 53, 14},
    {kFirstEdit, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 25, 116, 15},
    {kSecondButton, "BUTTON", "SnapShot", WS_VISIBLE | WS_TABSTOP, 127, 53, 53, 14},
    {kSecondEdit, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 53, 116, 15},
    {-1, "STATIC", "ZNShot : (Callback Function)", WS_VISIBLE | WS_GROUP, 10, 14, 127, 8},
};
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];

// WS_CHILD makes a parent compulsory, and without WS_VISIBLE the page starts hidden; tests below
// depend on both.
constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT | DS_CONTROL;
// No DS_SETFONT: Wine's gdi32 is not safe for fonts created on several threads at once.
constexpr DWORD kPopupStyle = WS_POPUP;
constexpr short kDialogWidth = 187;
constexpr short kDialogHeight = 98;
constexpr UINT kTitleString = 1;

#ifdef _WIN32
// A DLGTEMPLATE in memory, built from the control table (the layout a .rc compiles to).
class TemplateBuilder {
 public:
  // The order of the appends is the binary layout. The header takes 9 words and the three zeros
  // make 12; with DS_SETFONT the point size and "Arial" with its terminator add 7, giving 19, so
  // the first control is padded to word 20.
  explicit TemplateBuilder(DWORD style) {
    DLGTEMPLATE header = {};
    header.style = style;
    header.cdit = kControlCount;
    header.cx = kDialogWidth;
    header.cy = kDialogHeight;
    Append(&header, sizeof header);
    m_words.insert(m_words.end(), {0, 0, 0});  // no menu, the default class, no caption
    if (style & DS_SETFONT) {
      m_words.push_back(8);  // point size, then the face name
      AppendText("Arial");
    }
    for (const TestControl& control : kControls) AppendControl(control);
  }
  // Points into the builder's own vector, so it is valid only while the builder lives.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  // Takes whole words only: an odd size would drop its last byte from the resize yet still copy
  // it. Both structures passed in are 18 bytes, thus 9 words.
  void Append(const void* bytes, size_t size) {
    const size_t at = m_words.size();
    m_words.resize(at + size / sizeof(WORD));
    memcpy(&m_words[at], bytes, size);
  }
  // Widens each char to one UTF-16 unit, which is right for ASCII texts only.
  void AppendText(const char* text) {
    for (; *text; ++text) m_words.push_back(static_cast<WORD>(*text));
    m_words.push_back(0);
  }
  void AppendControl(const TestControl& control) {
    if (m_words.size() % 2) m_words.push_back(0);  // each item starts on a DWORD
    DLGITEMTEMPLATE item = {};
    item.style = control.style | WS_CHILD;
    item.x = control.x;
    item.y = control.y;
    item.cx = control.cx;
    item.cy = control.cy;
    item.id = static_cast<WORD>(control.id);
    Append(&item, sizeof item);
    // Predefined window classes are given as 0xFFFF and an atom instead of a name. A class other
    // than BUTTON and EDIT ends up as a static control.
    const WORD atom = strcmp(control.className, "BUTTON") == 0 ? 0x0080
                      : strcmp(control.className, "EDIT") == 0 ? 0x0081
                                                               : 0x0082;
    m_words.insert(m_words.end(), {0xFFFF, atom});
    AppendText(control.text);
    m_words.push_back(0);  // no creation data
  }
  std::vector<WORD> m_words;
};

// The builder must outlive the create call, which reads the template; the procedure gets
// WM_INITDIALOG before this returns.
HWND CreateTestDialog(DWORD style, HWND parent, DLGPROC proc, LPARAM param) {
  TemplateBuilder dialog(style);
  return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(), parent, proc, param);
}

HWND CreateTestHost() {
  // A popup without a border, so its client area starts at its window corner; the move checks add
  // 5 and 7 to that corner. The position 100, 50 keeps screen and client coordinates apart.
  return CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 100, 50, 640, 480, nullptr, nullptr,
                         nullptr, nullptr);
}

// The title string comes from dialog_test.rc.
HINSTANCE StringModule() {
  return GetModuleHandleA(nullptr);
}
#else
// The module's handle stands for "this test program" here; the model never dereferences it.
HINSTANCE TestInstance() {
  // The address of a static is unique in the process and stays the same for each call, which is
  // all a handle needs here.
  static int anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

HWND CreateTestDialog(DWORD style, HWND parent, DLGPROC proc, LPARAM param) {
  std::vector<PlatformDialogControl> controls;
  for (const TestControl& c : kControls)
    controls.push_back({c.id, c.className, c.text, c.style, c.x, c.y, c.cx, c.cy});
  // One id per style, so page and popup templates do not replace each other. Each call registers
  // its id again, so a repeated registration has to succeed.
  const int resourceId = style == kPageStyle ? 101 : 102;
  const PlatformDialogTemplate dialog = {
      style, 0, 0, kDialogWidth, kDialogHeight, "Arial", 8, controls.data(), kControlCount};
  if (!PlatformRegisterDialogTemplate(TestInstance(), resourceId, &dialog)) return nullptr;
  return CreateDialogParamA(TestInstance(), MAKEINTRESOURCEA(resourceId), parent, proc, param);
}

HWND CreateTestHost() {
  return PlatformCreateHostWindow(100, 50, 640, 480);
}

HINSTANCE StringModule() {
  // The initialiser of a function static runs once, so the string is registered on the first call
  // only, while the result is checked on each.
  static const BOOL registered = PlatformRegisterString(TestInstance(), kTitleString, "ZNSnapShot");
  EXPECT_TRUE(registered);
  return TestInstance();
}
#endif

struct Command {
  // WM_COMMAND unpacked: the low word of wParam is the control's id, the high word the
  // notification code, and lParam the control's window.
  WORD id;
  WORD code;
  HWND source;
};

// What a dialog procedure saw; found again through DWLP_USER, as the property page base class does.
struct Recorder {
  LPARAM initParam = 0;
  int initCount = 0;
  std::vector<Command> commands;
  int destroyCount = 0;
  bool childAliveAtDestroy = false;
  // Optional; runs inside WM_INITDIALOG, so it has to be set before the dialog is created.
  void (*onInit)(HWND dialog) = nullptr;
};

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stored before the lookup below, so that WM_INITDIALOG itself already finds its recorder.
  if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Messages that arrive ahead of WM_INITDIALOG, such as WM_SETFONT, have no recorder yet and are
  // left to the default handling.
  if (recorder == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      recorder->initParam = lParam;
      ++recorder->initCount;
      if (recorder->onInit) recorder->onInit(dialog);
      return TRUE;
    case WM_COMMAND:
      recorder->commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      return TRUE;
    case WM_DESTROY:
      ++recorder->destroyCount;
      // Sampled during the message, because the children are gone once DestroyWindow has returned.
      recorder->childAliveAtDestroy = IsWindow(GetDlgItem(dialog, kFirstEdit)) != FALSE;
      return TRUE;
    default:
      return FALSE;
  }
}

// A host window with the page dialog inside, both destroyed at the end of the test.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_host = CreateTestHost();
    ASSERT_NE(nullptr, m_host);
  }
  void TearDown() override {
    // A test may have destroyed the host already. Destroying it takes the page along, and the
    // page's WM_DESTROY still finds m_recorder, as members outlive TearDown.
    if (IsWindow(m_host)) DestroyWindow(m_host);
  }
  HWND CreatePage() {
    return CreateTestDialog(kPageStyle, m_host, RecordingProc, reinterpret_cast<LPARAM>(&m_recorder));
  }

  HWND m_host = nullptr;
  Recorder m_recorder;
};

TEST_F(DialogTest, InitDialogReachesTheProcedureWithTheParameter) {
  m_recorder.onInit = [](HWND dialog) {
    SetDlgItemTextA(dialog, kFirstEdit, "c:\\dump1.bmp");
    SetDlgItemTextA(dialog, kSecondEdit, "c:\\dump2.bmp");
  };
  HWND dialog = CreatePage();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(1, m_recorder.initCount);
  EXPECT_EQ(reinterpret_cast<LPARAM>(&m_recorder), m_recorder.initParam);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&m_recorder), GetWindowLongPtrA(dialog, DWLP_USER));
  EXPECT_EQ(m_host, GetParent(dialog));

  // The controls exist, with their ids and texts, once WM_INITDIALOG has run.
  for (int id : {kFirstButton, kFirstEdit, kSecondButton, kSecondEdit}) {
    HWND item = GetDlgItem(dialog, id);
    ASSERT_NE(nullptr, item) << id;
    EXPECT_EQ(id, GetDlgCtrlID(item));
    EXPECT_EQ(dialog, GetParent(item));
  }
  char text[64];
  // The count leaves out the terminator: "c:\dump1.bmp" has 12 characters.
  EXPECT_EQ(12u, GetDlgItemTextA(dialog, kFirstEdit, text, sizeof text));
  EXPECT_STREQ("c:\\dump1.bmp", text);
  EXPECT_EQ(12u, GetDlgItemTextA(dialog, kSecondEdit, text, sizeof text));
  EXPECT_STREQ("c:\\dump2.bmp", text);
  EXPECT_EQ(8u, GetDlgItemTextA(dialog, kFirstButton, text, sizeof text));
  EXPECT_STREQ("SnapShot", text);
  EXPECT_EQ(nullptr, GetDlgItem(dialog, 4242));
}

TEST_F(DialogTest, NothingIsCreatedWithoutATemplateOrAParent) {
  EXPECT_EQ(nullptr, CreateDialogParamA(StringModule(), MAKEINTRESOURCEA(4242), m_host, RecordingProc,
                                        reinterpret_cast<LPARAM>(&m_recorder)));
  EXPECT_EQ(nullptr,
            CreateTestDialog(kPageStyle, nullptr, RecordingProc, reinterpret_cast<LPARAM>(&m_recorder)))
      << "a child dialog needs a parent";
  // Neither failed attempt may have reached the procedure, not even with WM_INITDIALOG.
  EXPECT_EQ(0, m_recorder.initCount);
#ifndef _WIN32
  // A control class the model does not know is refused at registration, so id 103 stays without a
  // template and creation fails as well.
  const PlatformDialogControl unknownClass[] = {{1, "COMBOBOX", "", WS_VISIBLE, 0, 0, 10, 10}};
  const PlatformDialogTemplate dialog = {kPageStyle, 0, 0, 20, 20, "Arial", 8, unknownClass, 1};
  EXPECT_FALSE(PlatformRegisterDialogTemplate(TestInstance(), 103, &dialog));
  EXPECT_EQ(nullptr, CreateDialogParamA(TestInstance(), MAKEINTRESOURCEA(103), m_host, RecordingProc, 0));
#endif
}

TEST_F(DialogTest, ItemTextRoundTrips) {
  HWND dialog = CreatePage();
  ASSERT_NE(nullptr, dialog);
  char text[300];
  // Longer than 256 characters, yet it fits the 300-byte buffer with its terminator. The empty
  // string comes last to show that a long text can be cleared.
  const std::string longName(280, 'n');
  for (const std::string& value : {std::string("c:\\other.bmp"), longName, std::string()}) {
    EXPECT_TRUE(SetDlgItemTextA(dialog, kSecondEdit, value.c_str()));
    EXPECT_EQ(value.size(), GetDlgItemTextA(dialog, kSecondEdit, text, sizeof text));
    EXPECT_EQ(value, text);
    EXPECT_EQ(static_cast<int>(value.size()), GetWindowTextLengthA(GetDlgItem(dialog, kSecondEdit)));
  }
  EXPECT_TRUE(SetWindowTextA(GetDlgItem(dialog, kFirstEdit), "direct"));
  EXPECT_EQ(6, GetWindowTextA(GetDlgItem(dialog, kFirstEdit), text, sizeof text));
  EXPECT_STREQ("direct", text);
  EXPECT_FALSE(SetDlgItemTextA(dialog, 4242, "nowhere"));
}

// A buffer of n bytes receives at most n - 1 characters and a terminator: size 12 cuts the
// 12-character path to "c:\dump1.bm", 13 holds it whole, and 1 leaves just the terminator.
TEST_F(DialogTest, GetDlgItemTextIsCutAtTheBufferSize) {
  HWND dialog = CreatePage();
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(SetDlgItemTextA(dialog, kFirstEdit, "c:\\dump1.bmp"));  // 12 characters
  struct Cut {
    int size;
    const char* expected;  // NULL: the buffer is not written
  };
  const Cut kCuts[] = {{0, nullptr},          {1, ""}, {2, "c"}, {12, "c:\\dump1.bm"}, {13, "c:\\dump1.bmp"},
                       {256, "c:\\dump1.bmp"}};
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(cut.size);
    // Eight '#' bytes past the stated size reveal an overrun; they also give size 0 a real buffer
    // whose first byte can be checked.
    std::vector<char> buffer(cut.size + 8, '#');
    const UINT copied = GetDlgItemTextA(dialog, kFirstEdit, buffer.data(), cut.size);
    if (cut.expected == nullptr) {
      EXPECT_EQ(0u, copied);
      EXPECT_EQ('#', buffer[0]);
    } else {
      EXPECT_EQ(strlen(cut.expected), copied);
      EXPECT_STREQ(cut.expected, buffer.data());
    }
    for (size_t i = cut.size; i < buffer.size(); ++i) {
      EXPECT_EQ('#', buffer[i]) << "written past the buffer at " << i;
    }
  }
}

TEST_F(DialogTest, ControlsNotifyTheirDialog) {
  HWND dialog = CreatePage();
  ASSERT_NE(nullptr, dialog);
  struct Notification {
    int id;
    WORD code;
    void (*act)(HWND control);
  };
  const Notification kNotifications[] = {
      {kFirstButton, BN_CLICKED, [](HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }},
      {kSecondButton, BN_CLICKED, [](HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }},
      {kSecondEdit, EN_CHANGE, [](HWND edit) { SetWindowTextA(edit, "c:\\new.bmp"); }},
  };
  for (const Notification& n : kNotifications) {
    SCOPED_TRACE(n.id);
    // Drops what creation and earlier steps sent, so the single match counted below comes from
    // this action.
    m_recorder.commands.clear();
    HWND control = GetDlgItem(dialog, n.id);
    n.act(control);
    std::vector<Command> matching, strays;
    for (const Command& c : m_recorder.commands) {
      if (c.id == n.id && c.code == n.code) {
        // Only clicks and changes are judged. Other codes, such as the EN_UPDATE an edit may send
        // beside EN_CHANGE, are ignored as neither match nor stray.
        matching.push_back(c);
      } else if (c.code == BN_CLICKED || c.code == EN_CHANGE) {
        strays.push_back(c);
      }
    }
    ASSERT_EQ(1u, matching.size());
    EXPECT_EQ(control, matching[0].source);
    // The streamed text is evaluated only when the check fails, so strays[0] is not read from an
    // empty vector.
    EXPECT_TRUE(strays.empty()) << "a notification from control " << strays[0].id;
  }
}

TEST_F(DialogTest, DestroyedWindowsAreGoneAndTheirHandlesFail) {
  struct Case {
    const char* what;
    bool destroyHost;  // else the dialog itself
  };
  // The dialog round comes first and leaves the host standing for the second round, which then
  // destroys the page through its host.
  for (const Case& c : {Case{"dialog", false}, Case{"host", true}}) {
    SCOPED_TRACE(c.what);
    // Resets the counts in place; the address handed to the page as its parameter stays the same.
    m_recorder = Recorder();
    if (!IsWindow(m_host)) m_host = CreateTestHost();
    HWND dialog = CreatePage();
    ASSERT_NE(nullptr, dialog);
    // Fetched while the dialog lives, since GetDlgItem gives nothing once it is destroyed and the
    // stale handle is needed below.
    HWND edit = GetDlgItem(dialog, kFirstEdit);

    EXPECT_TRUE(DestroyWindow(c.destroyHost ? m_host : dialog));
    EXPECT_EQ(1, m_recorder.destroyCount);
    EXPECT_TRUE(m_recorder.childAliveAtDestroy);  // children go after their parent's WM_DESTROY
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(c.destroyHost, !IsWindow(m_host));

    char text[16] = "untouched";
    EXPECT_FALSE(SetDlgItemTextA(dialog, kFirstEdit, "stale"));
    EXPECT_EQ(0u, GetDlgItemTextA(dialog, kFirstEdit, text, sizeof text));
    EXPECT_EQ(nullptr, GetDlgItem(dialog, kFirstEdit));
    EXPECT_EQ(0, SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_FALSE(DestroyWindow(dialog));
    // The failed second DestroyWindow must not send another WM_DESTROY.
    EXPECT_EQ(1, m_recorder.destroyCount);
  }
}

TEST_F(DialogTest, PlacementFollowsDialogUnitsAndMoves) {
  HWND dialog = CreatePage();
  ASSERT_NE(nullptr, dialog);

  // Pixel sizes depend on the font, so the expected values come from MapDialogRect instead of
  // constants. The page has no border, so its client area equals the template size.
  RECT size = {0, 0, kDialogWidth, kDialogHeight};
  ASSERT_TRUE(MapDialogRect(dialog, &size));
  RECT client;
  ASSERT_TRUE(GetClientRect(dialog, &client));
  EXPECT_EQ(size.right, client.right);
  EXPECT_EQ(size.bottom, client.bottom);

  // A control sits at its template position and has its template size, each mapped to pixels.
  RECT dialogRect, editRect;
  ASSERT_TRUE(GetWindowRect(dialog, &dialogRect));
  ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, kSecondEdit), &editRect));
  // Position and extent are mapped apart because each value is rounded. With 13 pixels to 8
  // vertical units, 53 gives 86 and 15 gives 24, in sum 110, whereas the bottom edge 68 would give
  // 111.
  RECT position = {7, 53, 0, 0}, extent = {0, 0, 116, 15};
  ASSERT_TRUE(MapDialogRect(dialog, &position));
  ASSERT_TRUE(MapDialogRect(dialog, &extent));
  EXPECT_EQ(position.left, editRect.left - dialogRect.left);
  EXPECT_EQ(position.top, editRect.top - dialogRect.top);
  EXPECT_EQ(extent.right, editRect.right - editRect.left);
  EXPECT_EQ(extent.bottom, editRect.bottom - editRect.top);

  // Moved inside the host: positions are relative to the host's client area.
  RECT hostRect;
  ASSERT_TRUE(GetWindowRect(m_host, &hostRect));
  ASSERT_TRUE(MoveWindow(dialog, 5, 7, 300, 200, TRUE));
  ASSERT_TRUE(GetWindowRect(dialog, &dialogRect));
  EXPECT_EQ(hostRect.left + 5, dialogRect.left);
  EXPECT_EQ(hostRect.top + 7, dialogRect.top);
  EXPECT_EQ(300, dialogRect.right - dialogRect.left);
  EXPECT_EQ(200, dialogRect.bottom - dialogRect.top);
  // SWP_NOMOVE makes the call ignore the 0, 0, so the left edge stays at 5 from the host while the
  // size changes.
  ASSERT_TRUE(SetWindowPos(dialog, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER));
  ASSERT_TRUE(GetWindowRect(dialog, &dialogRect));
  EXPECT_EQ(hostRect.left + 5, dialogRect.left);
  EXPECT_EQ(120, dialogRect.right - dialogRect.left);
  ASSERT_TRUE(GetClientRect(dialog, &client));
  EXPECT_EQ(80, client.bottom);

  EXPECT_FALSE(MapDialogRect(GetDlgItem(dialog, kFirstEdit), &size)) << "only a dialog maps dialog units";
}

TEST_F(DialogTest, VisibilityFollowsShowWindowAndTheParent) {
  HWND dialog = CreatePage();  // the page template has no WS_VISIBLE: its frame shows it
  ASSERT_NE(nullptr, dialog);
  EXPECT_FALSE(IsWindowVisible(dialog));
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
  // FALSE here, TRUE for the later SW_HIDE.
  EXPECT_FALSE(ShowWindow(dialog, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kFirstButton)));
  // Hiding the host leaves the page's own visible flag set. IsWindowVisible also asks the parents,
  // so the page vanishes with the host and returns with it, without a ShowWindow of its own.
  ShowWindow(m_host, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(dialog));
  ShowWindow(m_host, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(ShowWindow(dialog, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFirstButton)));
}

TEST(StringResource, LoadStringCopiesWithTheWin32Cut) {
  struct Cut {
    UINT id;
    int size;
    const char* expected;
  };
  // "ZNSnapShot" has 10 characters, so size 11 is the smallest that holds it whole and size 10
  // returns 9 characters. An id without a string returns 0.
  const Cut kCuts[] = {{kTitleString, 64, "ZNSnapShot"},
                       {kTitleString, 11, "ZNSnapShot"},
                       {kTitleString, 10, "ZNSnapSho"},
                       {kTitleString, 1, ""},
                       {4242, 64, ""}};
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(cut.size);
    std::vector<char> buffer(cut.size + 8, '#');
    EXPECT_EQ(static_cast<int>(strlen(cut.expected)),
              LoadStringA(StringModule(), cut.id, buffer.data(), cut.size));
    // For the missing id only the returned count is checked, and the content of the buffer is left
    // open.
    if (cut.id == kTitleString) {
      EXPECT_STREQ(cut.expected, buffer.data());
    }
    for (size_t i = cut.size; i < buffer.size(); ++i) {
      EXPECT_EQ('#', buffer[i]) << "written past the buffer at " << i;
    }
  }
}

// Dialogs of several threads at once: each thread's windows keep their own texts and all go away.
// The text goes into a button: Wine 8's edit control corrupts memory when edits of several threads
// change their text at the same time.
TEST(DialogThreads, ThreadsCreateAndDestroyTheirOwnDialogs) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  // Each thread writes its own element and the main thread reads them after the joins, so no lock
  // is needed.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int round = 0; round < kRounds; ++round) {
        Recorder recorder;
        // Win32 lets only the creating thread destroy a window, so each round creates, uses and
        // destroys its dialog on the same thread.
        HWND dialog =
            CreateTestDialog(kPopupStyle, nullptr, RecordingProc, reinterpret_cast<LPARAM>(&recorder));
        const std::string name = "thread " + std::to_string(t) + " round " + std::to_string(round);
        char text[64] = "";
        // Stops at the first failure; the button must return this thread's and round's own name,
        // which a mix-up between threads would change.
        bool ok = dialog != nullptr && SetDlgItemTextA(dialog, kFirstButton, name.c_str()) &&
                  GetDlgItemTextA(dialog, kFirstButton, text, sizeof text) == name.size() && name == text;
        // Destroyed whatever failed: the recorder it reports to ends with this round.
        ok = dialog != nullptr && DestroyWindow(dialog) && ok && !IsWindow(dialog) &&
             recorder.destroyCount == 1;
        // Adds one for each failed round, so the final message tells how many of a thread's 50
        // rounds went wrong.
        failures[t] += !ok;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, failures[t]) << "thread " << t;
}

}  // namespace
