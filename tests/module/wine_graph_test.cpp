// wine_graph_test.cpp: the module registered with regsvr32 and created by class, inside Wine's own
// filter graph between the push source and Wine's Null Renderer; snapshots taken while it runs,
// through the control interfaces and through the page in the system's property frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/graph/find_pin.h"
#include "host/graph/push_source.h"
#include "host/temp_folder.h"
#include "module/page_resources.h"
#include "platform/com_ptr.h"
#include "platform/guid_text.h"
#include "registrar.h"
#include "support/counting_frame_generator.h"
#include "support/temp_registry.h"
#include "znsshot/znsshot_interfaces.h"

// After windows.h, which they need.
#include <prsht.h>

#include "frame_windows.h"

namespace znsshot::test {
namespace {

using graph::PushSource;
using znsshot::testing::ReadFileBytes;
using znsshot::testing::TempFolder;

// Not in mingw-w64's uuids.h.
constexpr CLSID kClsidNullRenderer = {
    0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

// A row is 64 * 3 = 192 bytes, and 96 at half width. Both are multiples of 4, so the sizes below
// need no padding.
constexpr LONG kWidth = 64;
constexpr LONG kHeight = 32;
constexpr LONG kFrames = 30 * 20;  // twenty seconds at the graph's clock: it runs through every case

// Little-endian, with no check of the offset. The cast keeps a high top byte from being shifted
// into the sign of an int.
uint32_t Read32(const std::vector<BYTE>& bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// What the first button's callback, or a host's, received.
std::vector<LONG> g_callbackSizes;
// A null picture is stored as -1, -1, so a call without a picture differs from no call at all. The
// context is ignored.
void RecordPicture(BITMAP* picture, DWORD) {
  g_callbackSizes.push_back(picture ? picture->bmWidth : -1);
  g_callbackSizes.push_back(picture ? picture->bmHeight : -1);
}

class WineGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The keys are listed for removal before anything is registered, so they are cleaned up even
    // if a later ASSERT ends SetUp early.
    m_registry.forgetOnExit(HKEY_CLASSES_ROOT, "CLSID\\" + PlatformGuidToString(CLSID_ZNSShot));
    m_registry.forgetOnExit(HKEY_CLASSES_ROOT, "CLSID\\" + PlatformGuidToString(CLSID_SShotPropertyPage));
    m_registry.forgetOnExit(HKEY_CLASSES_ROOT, "CLSID\\" +
                                                   PlatformGuidToString(CLSID_LegacyAmFilterCategory) +
                                                   "\\Instance\\" + PlatformGuidToString(CLSID_ZNSShot));
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Has to come before the filter is created, since CoCreateInstance finds the module through
    // these registry entries.
    ASSERT_EQ(RunRegistrar(false), 0);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               m_graph.OutVoid()),
              S_OK);
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaControl, m_control.OutVoid()), S_OK);
    ASSERT_EQ(
        CoCreateInstance(CLSID_ZNSShot, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, m_filter.OutVoid()),
        S_OK);
    PushSource* pushSource = nullptr;
    ASSERT_EQ(PushSource::Create(std::make_unique<CountingFrameGenerator>(
                                     std::vector<CountingFrameGenerator::Size>{{kWidth, kHeight}}, kFrames),
                                 &pushSource),
              S_OK);
    *m_source.Out() = pushSource;  // the reference Create handed out
    ASSERT_EQ(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               m_renderer.OutVoid()),
              S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_source.Get(), L"Source"), S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_filter.Get(), L"ZNSShot"), S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_renderer.Get(), L"Null Renderer"), S_OK);
    // A null media type leaves the pins to agree on one. The temporary pointers live to the end of
    // the statement and so hold the pins during the call.
    ASSERT_EQ(
        m_graph->ConnectDirect(ComPtr<IPin>(graph::FindPin(m_source.Get(), PINDIR_OUTPUT)).Get(),
                               ComPtr<IPin>(graph::FindPin(m_filter.Get(), PINDIR_INPUT)).Get(), nullptr),
        S_OK);
    ASSERT_EQ(
        m_graph->ConnectDirect(ComPtr<IPin>(graph::FindPin(m_filter.Get(), PINDIR_OUTPUT)).Get(),
                               ComPtr<IPin>(graph::FindPin(m_renderer.Get(), PINDIR_INPUT)).Get(), nullptr),
        S_OK);
    // Run may return S_FALSE while the filters are still changing state, so any success code is
    // accepted.
    ASSERT_TRUE(SUCCEEDED(m_control->Run()));
  }

  // gtest calls this even when SetUp stopped at a failed ASSERT, hence the null check on
  // m_control. The graph is stopped first, and the interfaces are released here because the
  // members' own destructors would run after CoUninitialize.
  void TearDown() override {
    if (m_control) m_control->Stop();
    m_control.Reset();
    m_graph.Reset();
    m_renderer.Reset();
    m_source.Reset();
    m_filter.Reset();
    EXPECT_EQ(RunRegistrar(true), 0);
    CoUninitialize();
  }

  // Declared before m_registry and so destroyed after it: the turn is still held while the
  // registry keys are removed.
  RegistrationTurn m_turn{znsshot::test::kModuleRegistrationTurn};
  TempRegistry m_registry;
  ComPtr<IGraphBuilder> m_graph;
  ComPtr<IMediaControl> m_control;
  ComPtr<IBaseFilter> m_filter;
  ComPtr<IBaseFilter> m_source;
  ComPtr<IBaseFilter> m_renderer;
  TempFolder m_folder;
};

TEST_F(WineGraphTest, SnapshotsOfTheRunningVideoThroughBothControlInterfaces) {
  ComPtr<IZNSShot2> snapShot2;
  ASSERT_EQ(m_filter->QueryInterface(IID_IZNSShot2, snapShot2.OutVoid()), S_OK);
  LONG width = 0, height = 0;
  ASSERT_EQ(snapShot2->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  // Room for the half-size picture: 32 * 3 * 16 = 1536 bytes.
  std::vector<BYTE> pixels(static_cast<size_t>(kWidth / 2) * 3 * (kHeight / 2));
  BITMAP picture = {};
  // The caller supplies the pixel memory. The size and depth fields start at zero and are filled
  // in by SnapShot, as the checks below show.
  picture.bmBits = pixels.data();
  ASSERT_EQ(snapShot2->SnapShot(&picture, kWidth / 2, kHeight / 2), S_OK);
  EXPECT_EQ(picture.bmWidth, kWidth / 2);
  EXPECT_EQ(picture.bmHeight, kHeight / 2);
  EXPECT_EQ(picture.bmBitsPixel, 24);

  ComPtr<IZNSShot> snapShot;
  ASSERT_EQ(m_filter->QueryInterface(IID_IZNSShot, snapShot.OutVoid()), S_OK);
  // The vector is global, so it is emptied before use.
  g_callbackSizes.clear();
  ASSERT_EQ(snapShot->SnapShot(RecordPicture, 7), S_OK);
  // Checked as soon as SnapShot returns, so the callback must have run during the call, and
  // exactly once.
  EXPECT_EQ(g_callbackSizes, (std::vector<LONG>{kWidth, kHeight}));
}

// The system's property frame on the running filter: the timer below looks at the frame once it
// is up, names the second button's file, clicks the button and presses OK, as a tester would.
struct FrameVisit {
  // The test sets this before the frame opens. The other fields are filled in by VisitFrame and
  // read once the frame has closed.
  std::string fileName;
  std::string tabTitle;
  std::string firstName;
  bool clicked = false;
  // Timer calls that found no frame. At 100 ms each, the limit of 100 gives up after about ten
  // seconds.
  int ticks = 0;
};
FrameVisit g_visit;  // a thread timer's procedure has no context of its own

// Runs on the test's own thread, called from the message loop of the modal property frame, so
// g_visit needs no lock.
void CALLBACK VisitFrame(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND frame = FindPropertyFrame();
  if (!frame) {
    // A frame that never shows must not hang the test: WM_QUIT ends every modal loop.
    if (++g_visit.ticks > 100) {
      KillTimer(nullptr, timer);
      PostQuitMessage(1);
    }
    return;
  }
  // Stopped before the frame is touched, so that a later tick cannot repeat the visit.
  KillTimer(nullptr, timer);
  g_visit.tabTitle = FirstTabTitle(frame);
  if (HWND first = FindChild(frame, ZNSSHOT_IDC_SNAPSHOT_FILE, nullptr)) {
    char name[64] = {};
    GetWindowTextA(first, name, sizeof(name));
    g_visit.firstName = name;
  }
  HWND edit = FindChild(frame, ZNSSHOT_IDC_SNAPSHOT2_FILE, nullptr);
  HWND button = FindChild(frame, ZNSSHOT_IDC_SNAPSHOT2_BUTTON, nullptr);
  if (edit && button) {
    SetWindowTextA(edit, g_visit.fileName.c_str());
    // Sent, not posted, so the click has been handled before OK is queued below.
    SendMessageA(button, BM_CLICK, 0, 0);
    g_visit.clicked = true;
  }
  // Posted so that this procedure returns before the frame starts to close.
  PostMessageA(frame, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

TEST_F(WineGraphTest, TheSecondButtonInTheSystemPropertyFrameWritesTheRunningVideo) {
  ComPtr<ISpecifyPropertyPages> pages;
  ASSERT_EQ(m_filter->QueryInterface(IID_ISpecifyPropertyPages, pages.OutVoid()), S_OK);
  CAUUID list = {};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  IUnknown* objects[] = {m_filter.Get()};

  g_visit = FrameVisit();
  g_visit.fileName = m_folder.file("frame.bmp");
  // The timer must be running before the next call, which blocks until the frame is closed.
  ASSERT_NE(SetTimer(nullptr, 0, 100, VisitFrame), 0u);
  EXPECT_EQ(
      OleCreatePropertyFrame(nullptr, 0, 0, L"ZNSShot", 1, objects, list.cElems, list.pElems, 0, 0, nullptr),
      S_OK);
  // GetPages allocated the array of page ids for the caller, who frees it.
  CoTaskMemFree(list.pElems);

  EXPECT_EQ(g_visit.tabTitle, "ZNSnapShot");
  EXPECT_EQ(g_visit.firstName, "c:\\dump1.bmp");
  ASSERT_TRUE(g_visit.clicked);
  const std::vector<BYTE> file = ReadFileBytes(g_visit.fileName);
  // 54 + 64 * 3 * 32 = 6198 bytes. An ASSERT, as the reads below index the vector unchecked.
  ASSERT_EQ(file.size(), 54u + kWidth * 3 * kHeight);
  EXPECT_EQ(Read32(file, 18), static_cast<uint32_t>(kWidth));
  EXPECT_EQ(Read32(file, 22), static_cast<uint32_t>(kHeight));
  EXPECT_EQ(Read32(file, 34), static_cast<uint32_t>(kWidth * 3 * kHeight));
}

}  // namespace
}  // namespace znsshot::test
