// property_page_test.cpp: the module's property page driven through IPropertyPage as a property
// frame drives it, its buttons pressed through the dialog, against an object that answers IZNSShot
// and IZNSShot2; the files it writes are read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fake_snapshot_filter.h"
#include "host/temp_folder.h"
#include "loaded_module.h"
#include "module/bitmap_file.h"
#include "module/page_resources.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::test {
namespace {

using znsshot::testing::ReadFileBytes;
using znsshot::testing::TempFolder;
using znsshot::testing::WriteFileBytes;

// Makes the visible top-level window that stands in for a property frame. The caller owns it and
// ends it with DestroyWindow, as OpenPage::Close does.
HWND CreateHostWindow() {
#ifdef _WIN32
  return CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 50, 40, 400, 300, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
#else
  return PlatformCreateHostWindow(50, 40, 400, 300);
#endif
}

// Reads a little-endian value: bytes 36 10 0E 00 give 0x000E1036, which is 921654. The top byte is
// cast before its shift because a BYTE promotes to signed int, and a value of 0x80 or more would
// reach the sign bit. The offset is not checked, so callers assert the file's size first.
uint32_t Read32(const std::vector<BYTE>& bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
// Little-endian as well: the file's leading letters "BM" are bytes 42 4D and read as 0x4D42.
uint16_t Read16(const std::vector<BYTE>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The file the shared writer makes of the fake filter's width x height picture.
std::vector<BYTE> ExpectedFile(LONG width, LONG height) {
  // A gtest ASSERT cannot be used in a function that returns a value, so a failed build is
  // recorded as a failure and whatever is in the vector goes on to the comparison.
  PatternPicture picture(width, height);
  std::vector<BYTE> file;
  EXPECT_EQ(BuildBitmapFile(picture.record, &file), S_OK);
  return file;
}

bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

enum class Button { kSnapShot, kSnapShot2 };

struct ButtonControls {
  int button;
  int edit;
  const char* defaultName;
};

// Ties a button to the edit box beside it, so that SetName and Click address the same pair of
// controls for one Button value.
ButtonControls ControlsOf(Button button) {
  return button == Button::kSnapShot
             ? ButtonControls{ZNSSHOT_IDC_SNAPSHOT_BUTTON, ZNSSHOT_IDC_SNAPSHOT_FILE, "c:\\dump1.bmp"}
             : ButtonControls{ZNSSHOT_IDC_SNAPSHOT2_BUTTON, ZNSSHOT_IDC_SNAPSHOT2_FILE, "c:\\dump2.bmp"};
}

const char* NameOf(Button button) {
  return button == Button::kSnapShot ? "first button" : "second button";
}

// One page, made by the module's class factory and shown in a host window for one object.
class OpenPage {
 public:
  // Follows a frame's order: create the page, hand it its object, then activate it inside the
  // host. If the page or the host is missing, the constructor stops early and dialog stays null,
  // so a test that depends on the dialog has to check it.
  OpenPage(const LoadedModule& module, IUnknown* object) {
    EXPECT_EQ(module.Create(CLSID_SShotPropertyPage, IID_IPropertyPage, &page), S_OK);
    host = CreateHostWindow();
    if (!page || !host) return;
    IUnknown* objects[] = {object};
    EXPECT_EQ(page->SetObjects(1, objects), S_OK);
    const RECT place = {0, 0, 300, 160};
    EXPECT_EQ(page->Activate(host, &place, FALSE), S_OK);
    // The page's dialog is the host's one child; a dialog made as a child has control id 0.
    dialog = GetDlgItem(host, 0);
  }
  // Close may already have been called by the test, as in the cookie test. That is harmless,
  // because the first call leaves page and host null and the second then does nothing.
  ~OpenPage() { Close(); }
  OpenPage(const OpenPage&) = delete;
  OpenPage& operator=(const OpenPage&) = delete;

  // What a frame does on closing: deactivate, disconnect, release.
  void Close() {
    // The page is deactivated and released before the host goes, because destroying the host also
    // destroys its child windows and would take the dialog away from a page still using it.
    if (page) {
      page->Deactivate();
      page->SetObjects(0, nullptr);
      page.Reset();
    }
    if (host) DestroyWindow(host);
    host = nullptr;
    dialog = nullptr;
  }

  // The buffer starts zeroed, so a control that is not there reads as an empty string. Text is cut
  // to 511 characters.
  std::string Text(int id) const {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
  }
  void SetName(Button button, const std::string& name) const {
    SetDlgItemTextA(dialog, ControlsOf(button).edit, name.c_str());
  }
  // SendMessage returns after the button's handler has run, so a test can look for the file right
  // after the click without waiting.
  void Click(Button button) const {
    SendMessageA(GetDlgItem(dialog, ControlsOf(button).button), BM_CLICK, 0, 0);
  }

  ComPtr<IPropertyPage> page;
  HWND host = nullptr;
  HWND dialog = nullptr;
};

class PropertyPageTest : public ::testing::Test {
 protected:
  // Gives the fake filter a default picture of 640 x 480. Tests that need another size overwrite
  // these fields.
  void SetUp() override {
    ASSERT_NE(m_module.Handle(), nullptr) << ZNSShotModulePath();
    m_filter.width = 640;
    m_filter.height = 480;
  }
  // Runs after the test body's locals are gone, so an OpenPage has closed by now. The one
  // reference left is the fake's own, and S_OK from CanUnloadNow shows that no page object is
  // still alive in the module.
  void TearDown() override {
    EXPECT_EQ(m_filter.refs, 1) << "the page let go of the object";
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
  }

  // Opens a page on the fake filter, names the button's file in the temporary folder and clicks.
  std::string ClickInto(OpenPage& open, Button button, const std::string& fileName = "shot.bmp") {
    // The path is returned so a caller can pass it straight to ReadFileBytes. Calls that leave
    // fileName out share shot.bmp in the test's folder, so loops over buttons or sizes write over
    // the same file.
    const std::string path = m_folder.file(fileName);
    open.SetName(button, path);
    open.Click(button);
    return path;
  }

  LoadedModule m_module;
  FakeSnapShotFilter m_filter;
  TempFolder m_folder;
};

TEST_F(PropertyPageTest, OpenedPageShowsTheDialogWithItsDefaultNamesAndTitle) {
  OpenPage open(m_module, m_filter.Unknown());
  ASSERT_TRUE(IsWindow(open.dialog));
  EXPECT_EQ(GetParent(open.dialog), open.host);
  EXPECT_EQ(open.Text(ZNSSHOT_IDC_SNAPSHOT_FILE), "c:\\dump1.bmp");
  EXPECT_EQ(open.Text(ZNSSHOT_IDC_SNAPSHOT2_FILE), "c:\\dump2.bmp");
  EXPECT_EQ(open.Text(ZNSSHOT_IDC_SNAPSHOT_BUTTON), "SnapShot");
  EXPECT_EQ(open.Text(ZNSSHOT_IDC_SNAPSHOT2_BUTTON), "SnapShot");
  const LONG style = GetWindowLongA(open.dialog, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | DS_CONTROL), WS_CHILD | DS_CONTROL);

  PROPPAGEINFO info = {};
  // An ASSERT, because the title pointer is used to build a string on the next line.
  ASSERT_EQ(open.page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(std::wstring(info.pszTitle), L"ZNSnapShot");
  // GetPageInfo allocates the title with the COM task allocator and leaves it to the caller to
  // free.
  CoTaskMemFree(info.pszTitle);
  // The size is converted through the dialog itself, since the pixels in a dialog unit depend on
  // its font. Starting at 0, 0 makes right and bottom the width and height in pixels.
  RECT expected = {0, 0, ZNSSHOT_PAGE_DIALOG_WIDTH, ZNSSHOT_PAGE_DIALOG_HEIGHT};
  ASSERT_TRUE(MapDialogRect(open.dialog, &expected));
  EXPECT_EQ(info.size.cx, expected.right);
  EXPECT_EQ(info.size.cy, expected.bottom);
  EXPECT_EQ(open.page->IsPageDirty(), S_FALSE);
}

// The controls of dialog 101, in dialog units, as the module's resources (Windows) or the dialog
// model's copy of them (Linux) made them.
TEST_F(PropertyPageTest, TheDialogHoldsItsControlsInTheirPlaces) {
  // The ids are plain numbers here, not the constants of page_resources.h, so renumbering a
  // constant does not quietly move the expectation along with it.
  const struct {
    int id;
    const char* text;
    DWORD style;
    RECT units;  // x, y, width, height
  } controls[] = {
      {1000, "SnapShot", WS_CHILD | WS_VISIBLE | WS_TABSTOP, {127, 25, 53, 14}},
      {1001, "c:\\dump1.bmp", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, {7, 25, 116, 15}},
      {1002, "SnapShot", WS_CHILD | WS_VISIBLE | WS_TABSTOP, {127, 53, 53, 14}},
      {1003, "c:\\dump2.bmp", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, {7, 53, 116, 15}},
  };
  OpenPage open(m_module, m_filter.Unknown());
  RECT dialog = {};
  ASSERT_TRUE(GetWindowRect(open.dialog, &dialog));
  for (const auto& c : controls) {
    HWND control = GetDlgItem(open.dialog, c.id);
    ASSERT_NE(control, nullptr) << c.id;
    EXPECT_EQ(open.Text(c.id), c.text) << c.id;
    // Checks that the listed bits are present. Other style bits on the control are allowed.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & c.style, c.style) << c.id;
    // Position and size are converted each on its own, as a template's are.
    RECT place = {c.units.left, c.units.top, c.units.right, c.units.bottom};
    // Mapping the width as a width matters for rounding. With a horizontal base unit of 6, a width
    // of 53 units maps to 80 pixels, while the edges 127 and 180 map to 191 and 270, which are 79
    // apart.
    ASSERT_TRUE(MapDialogRect(open.dialog, &place));
    RECT actual = {};
    ASSERT_TRUE(GetWindowRect(control, &actual));
    // Both rectangles are in screen coordinates, so the difference is the position in the dialog.
    // This holds as long as the dialog has no border or caption, which would shift its client area
    // away from its window corner.
    EXPECT_EQ(actual.left - dialog.left, place.left) << c.id;
    EXPECT_EQ(actual.top - dialog.top, place.top) << c.id;
    EXPECT_EQ(actual.right - actual.left, place.right) << c.id;
    EXPECT_EQ(actual.bottom - actual.top, place.bottom) << c.id;
  }
}

TEST_F(PropertyPageTest, ConnectsThroughIZNSShotAndIZNSShot2Only) {
  ComPtr<IPropertyPage> page;
  ASSERT_EQ(m_module.Create(CLSID_SShotPropertyPage, IID_IPropertyPage, &page), S_OK);
  EXPECT_EQ(page->SetObjects(0, nullptr), E_UNEXPECTED) << "nothing connected yet";

  IUnknown* objects[] = {m_filter.Unknown()};
  ASSERT_EQ(page->SetObjects(1, objects), S_OK);
  // One reference is the fake's own, and the page adds one for IZNSShot and one for IZNSShot2.
  EXPECT_EQ(m_filter.refs, 3) << "one reference for each interface";
  // Never IZNSShot4: asking for it would switch a real filter into pool mode.
  EXPECT_EQ(m_filter.asked, (std::vector<std::string>{"IZNSShot", "IZNSShot2"}));
  EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(m_filter.refs, 1);
}

TEST_F(PropertyPageTest, ConnectionFailsWithoutTheInterfacesItNeeds) {
  // The two results depend on different interfaces: connecting reports whether IZNSShot2 was
  // found, disconnecting whether IZNSShot was held. So an object with IZNSShot alone fails to
  // connect with E_NOINTERFACE, yet the disconnect that follows returns S_OK.
  const struct {
    const char* what;
    bool answersIZNSShot;
    bool answersIZNSShot2;
    HRESULT connect;
    HRESULT disconnect;
  } cases[] = {
      {"no IZNSShot2", true, false, E_NOINTERFACE, S_OK},
      {"no IZNSShot", false, true, S_OK, E_UNEXPECTED},
      {"neither", false, false, E_NOINTERFACE, E_UNEXPECTED},
  };
  for (const auto& c : cases) {
    FakeSnapShotFilter object;
    object.answersIZNSShot = c.answersIZNSShot;
    object.answersIZNSShot2 = c.answersIZNSShot2;
    {
      // The inner scope releases the page before the reference count is read below.
      ComPtr<IPropertyPage> page;
      ASSERT_EQ(m_module.Create(CLSID_SShotPropertyPage, IID_IPropertyPage, &page), S_OK);
      IUnknown* objects[] = {object.Unknown()};
      EXPECT_EQ(page->SetObjects(1, objects), c.connect) << c.what;
      EXPECT_EQ(page->SetObjects(0, nullptr), c.disconnect) << c.what;
    }
    EXPECT_EQ(object.refs, 1) << c.what << ": the page let go of what it held";
  }
}

TEST_F(PropertyPageTest, SecondButtonWritesThePictureAtTheVideoSize) {
  OpenPage open(m_module, m_filter.Unknown());
  const std::vector<BYTE> file = ReadFileBytes(ClickInto(open, Button::kSnapShot2));
  // A row is 640 * 3 = 1920 bytes, already a multiple of 4, and 480 rows make 921600. The 54 bytes
  // before them are the 14-byte file header and the 40-byte info header. The ASSERT also guards
  // the unchecked reads that follow.
  ASSERT_EQ(file.size(), 54u + 921600u);
  EXPECT_EQ(Read16(file, 0), 0x4D42);
  EXPECT_EQ(Read32(file, 2), 54u + 921600u);
  EXPECT_EQ(Read32(file, 10), 54u);
  EXPECT_EQ(Read32(file, 14), 40u);
  EXPECT_EQ(Read32(file, 18), 640u);
  // A positive height means that the rows are stored bottom up.
  EXPECT_EQ(Read32(file, 22), 480u);
  EXPECT_EQ(Read16(file, 26), 1);
  EXPECT_EQ(Read16(file, 28), 24);
  EXPECT_EQ(Read32(file, 34), 921600u);
  EXPECT_TRUE(file == ExpectedFile(640, 480)) << "the pixels are the filter's picture";
}

struct SizeCase {
  LONG width;
  LONG height;
  // Size of the whole file, headers included. For 1 x 2 a row of 3 bytes is padded to 4, so the
  // file is 54 + 8 = 62 bytes.
  size_t fileSize;
};

// Rows in the file are padded to 4 bytes: 322 pixels are 966 bytes and 2 zero bytes.
const SizeCase kSizes[] = {{640, 480, 54 + 921600}, {322, 3, 54 + 968 * 3}, {1, 2, 54 + 4 * 2}};

TEST_F(PropertyPageTest, BothButtonsWriteEveryPictureSizeWithPaddedRows) {
  for (Button button : {Button::kSnapShot, Button::kSnapShot2}) {
    for (const SizeCase& size : kSizes) {
      m_filter.width = size.width;
      m_filter.height = size.height;
      OpenPage open(m_module, m_filter.Unknown());
      // The sizes run from large to small and share one file name, so a writer that did not
      // truncate would leave a longer file behind and fail the size check.
      const std::vector<BYTE> file = ReadFileBytes(ClickInto(open, button));
      EXPECT_EQ(file.size(), size.fileSize) << NameOf(button) << " " << size.width << "x" << size.height;
      EXPECT_TRUE(file == ExpectedFile(size.width, size.height))
          << NameOf(button) << " " << size.width << "x" << size.height;
    }
  }
}

TEST_F(PropertyPageTest, AButtonWritesNothingWhenTheFilterHasNoPicture) {
  const std::vector<BYTE> earlier = {'o', 'l', 'd'};
  const struct {
    const char* what;
    Button button;
    // Applied to a fresh fake before the page opens, so one case's fault does not carry over into
    // the next.
    std::function<void(FakeSnapShotFilter&)> setUp;
  } cases[] = {
      {"no format: the callback gets NULL", Button::kSnapShot,
       [](FakeSnapShotFilter& f) { f.hasFormat = false; }},
      {"no format: the video size is 0 x 0", Button::kSnapShot2,
       [](FakeSnapShotFilter& f) { f.hasFormat = false; }},
      {"the snapshot fails", Button::kSnapShot2, [](FakeSnapShotFilter& f) { f.snapShot2Result = E_FAIL; }},
      {"the format is refused", Button::kSnapShot2,
       [](FakeSnapShotFilter& f) { f.snapShot2Result = VFW_E_TYPE_NOT_ACCEPTED; }},
      // A picture claimed wider than the memory it was given is never read.
      {"the record claims more than the pixel memory", Button::kSnapShot2,
       [](FakeSnapShotFilter& f) { f.claimedExtraWidth = 1; }},
  };
  for (const auto& c : cases) {
    FakeSnapShotFilter object;
    object.width = 64;
    object.height = 48;
    c.setUp(object);
    {
      OpenPage open(m_module, object.Unknown());
      const std::string path = m_folder.file("none.bmp");
      const std::string kept = m_folder.file("kept.bmp");
      // The refused click is tried on a new name and on an existing file. A page that opened its
      // file before it had a valid picture would create the first or empty the second.
      WriteFileBytes(kept, earlier);
      open.SetName(c.button, path);
      open.Click(c.button);
      EXPECT_FALSE(Exists(path)) << c.what;
      open.SetName(c.button, kept);
      open.Click(c.button);
      EXPECT_EQ(ReadFileBytes(kept), earlier) << c.what << ": an earlier file stays as it was";
    }
    EXPECT_EQ(object.refs, 1) << c.what;
  }
}

TEST_F(PropertyPageTest, ASecondClickReplacesTheFile) {
  for (Button button : {Button::kSnapShot, Button::kSnapShot2}) {
    m_filter.width = 640;
    m_filter.height = 480;
    OpenPage open(m_module, m_filter.Unknown());
    const std::string path = ClickInto(open, button);
    ASSERT_EQ(ReadFileBytes(path).size(), 54u + 921600u) << NameOf(button);
    // The picture shrinks while the page stays open, so the second click must ask the filter
    // again. Rows of 9 bytes are padded to 12, which makes a file of 54 + 24 = 78 bytes in place
    // of 921654.
    m_filter.width = 3;
    m_filter.height = 2;
    open.Click(button);
    EXPECT_TRUE(ReadFileBytes(path) == ExpectedFile(3, 2)) << NameOf(button) << ": no tail of the first file";
  }
}

TEST_F(PropertyPageTest, AChangedNameIsWrittenAndEachButtonKeepsItsOwn) {
  m_filter.width = 4;
  m_filter.height = 4;
  OpenPage open(m_module, m_filter.Unknown());
  const std::string first = m_folder.file("first.bmp");
  const std::string second = m_folder.file("second.bmp");
  open.SetName(Button::kSnapShot, first);
  open.SetName(Button::kSnapShot2, second);
  // The second button goes first, so a page that mixed up the two names would create first.bmp and
  // be caught on the next line.
  open.Click(Button::kSnapShot2);
  EXPECT_FALSE(Exists(first));
  EXPECT_TRUE(ReadFileBytes(second) == ExpectedFile(4, 4));
  open.Click(Button::kSnapShot);
  EXPECT_TRUE(ReadFileBytes(first) == ExpectedFile(4, 4));

  const std::string renamed = m_folder.file("renamed.bmp");
  open.SetName(Button::kSnapShot, renamed);
  // With the old file removed, a click that still used the old name would make it reappear.
  std::filesystem::remove(first);
  open.Click(Button::kSnapShot);
  EXPECT_TRUE(Exists(renamed));
  EXPECT_FALSE(Exists(first));
}

TEST_F(PropertyPageTest, ANameLongerThan255CharactersIsCutTo255) {
  m_filter.width = 2;
  m_filter.height = 2;
  for (Button button : {Button::kSnapShot, Button::kSnapShot2}) {
    const std::string prefix = m_folder.file("");
    // Keeps the unsigned subtraction below from wrapping: a prefix of at most 199 characters
    // leaves 255 - 199 - 4 = 52 or more for the filler.
    ASSERT_LT(prefix.size(), 200u) << "the temporary folder leaves room for a name";
    // The first 255 characters end in ".bmp"; what follows is dropped.
    const std::string kept = prefix + std::string(255 - prefix.size() - 4, 'n') + ".bmp";
    ASSERT_EQ(kept.size(), 255u);
    OpenPage open(m_module, m_filter.Unknown());
    // The name handed over is 255 + 19 = 274 characters long.
    open.SetName(button, kept + "-beyond-the-cut.bmp");
    open.Click(button);
    EXPECT_TRUE(ReadFileBytes(kept) == ExpectedFile(2, 2)) << NameOf(button);
    // A single entry shows that no file was made under the full name or under some other cut of
    // it.
    EXPECT_EQ(m_folder.entries().size(), 1u) << NameOf(button);
    std::filesystem::remove(kept);
  }
}

TEST_F(PropertyPageTest, AFileThatCannotBeCreatedIsWrittenOnTheNextClickOnceItCan) {
  m_filter.width = 5;
  m_filter.height = 3;
  for (Button button : {Button::kSnapShot, Button::kSnapShot2}) {
    OpenPage open(m_module, m_filter.Unknown());
    // The buttons get different folders, because the first pass creates its folder and the second
    // has to start with one that does not exist.
    const std::string missing =
        m_folder.file(std::string("later-") + (button == Button::kSnapShot ? "1" : "2"));
    const std::string path = missing + "/shot.bmp";
    open.SetName(button, path);
    open.Click(button);
    EXPECT_FALSE(Exists(path)) << NameOf(button);
    std::filesystem::create_directory(missing);
    // The name is not set again, so this also shows that a failed click leaves the page usable
    // with its name intact.
    open.Click(button);
    EXPECT_TRUE(ReadFileBytes(path) == ExpectedFile(5, 3)) << NameOf(button);
  }
}

// The callback's context names a page by a cookie: a context of another live page writes that
// page's file, a context of a page that is gone writes nothing (and touches no freed memory).
class ContextRecorder : public FakeSnapShotFilter {
 public:
  // Keeps the callback so the test can call it later, then forwards to the fake so the click still
  // writes its file. Declaring this overload hides the base's others, which is why the
  // using-declaration follows.
  STDMETHODIMP SnapShot(SnapShotCallback pfnCallback, DWORD dwContext) override {
    callback = pfnCallback;
    return FakeSnapShotFilter::SnapShot(pfnCallback, dwContext);
  }
  using FakeSnapShotFilter::SnapShot;
  SnapShotCallback callback = nullptr;
};

TEST_F(PropertyPageTest, TheCallbackContextFindsItsOwnPageAndNoPageOnceItIsGone) {
  ContextRecorder recorder;
  recorder.width = 2;
  recorder.height = 1;
  const std::string nameA = m_folder.file("a.bmp");
  const std::string nameB = m_folder.file("b.bmp");
  {
    // Both pages are connected to the same object, so the cookie is what tells their callbacks
    // apart.
    OpenPage a(m_module, recorder.Unknown());
    OpenPage b(m_module, recorder.Unknown());
    a.SetName(Button::kSnapShot, nameA);
    b.SetName(Button::kSnapShot, nameB);
    a.Click(Button::kSnapShot);
    b.Click(Button::kSnapShot);
    // The contexts are in click order, a's before b's. The ASSERT guards the two index reads
    // below.
    ASSERT_EQ(recorder.contexts.size(), 2u);
    ASSERT_NE(recorder.callback, nullptr);
    const DWORD cookieA = recorder.contexts[0];
    const DWORD cookieB = recorder.contexts[1];
    EXPECT_NE(cookieA, cookieB);
    EXPECT_TRUE(Exists(nameA));
    EXPECT_TRUE(Exists(nameB));

    // The size differs from the recorder's on purpose: 7 x 1 pixels are 21 bytes padded to 24,
    // while the recorder's 2 x 1 are 6 padded to 8. The file size then tells which picture was
    // written.
    PatternPicture other(7, 1);
    std::filesystem::remove(nameB);
    recorder.callback(&other.record, cookieB);
    EXPECT_EQ(ReadFileBytes(nameB).size(), 54u + 24u) << "written to b's name, with the picture given";
    EXPECT_EQ(ReadFileBytes(nameA).size(), 54u + 8u) << "a's file untouched";

    b.Close();
    // Removed first, so that any write through the stale cookie would show up as a new file.
    std::filesystem::remove(nameB);
    recorder.callback(&other.record, cookieB);
    EXPECT_FALSE(Exists(nameB));
    EXPECT_EQ(ReadFileBytes(nameA).size(), 54u + 8u);
  }
  EXPECT_EQ(recorder.refs, 1);
}

// The default names are Windows names; on Linux "c:" is the folder of drive C.
TEST_F(PropertyPageTest, TheDefaultNamesWriteToDriveC) {
#ifdef _WIN32
  const std::string drive = "c:\\";
#else
  const std::string drive = m_folder.file("drive_c") + "/";
  ASSERT_EQ(setenv("ZNSSHOT_DRIVE_C", m_folder.file("drive_c").c_str(), 1), 0);
#endif
  m_filter.width = 6;
  m_filter.height = 2;
  {
    OpenPage open(m_module, m_filter.Unknown());
    // No name is set before the clicks, so the page uses the names its dialog opened with.
    open.Click(Button::kSnapShot);
    open.Click(Button::kSnapShot2);
  }
  for (const char* name : {"dump1.bmp", "dump2.bmp"}) {
    EXPECT_TRUE(ReadFileBytes(drive + name) == ExpectedFile(6, 2)) << drive + name;
    // On Windows these files lie in the root of drive C, outside the temporary folder, so the test
    // has to remove them itself.
    std::filesystem::remove(drive + name);
  }
}

}  // namespace
}  // namespace znsshot::test
