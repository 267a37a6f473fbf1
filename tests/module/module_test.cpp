// module_test.cpp: the module as a COM server: its class factory makes the filter and the page,
// refuses every other class, counts its objects for DllCanUnloadNow, and the filter it makes runs
// with the copy routines the module installed when it was loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/temp_folder.h"
#include "loaded_module.h"
#include "module/bitmap_file.h"
#include "module/page_resources.h"
#include "module_graph.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::test {
namespace {

using znsshot::testing::ReadFileBytes;
using znsshot::testing::TempFolder;

// Loads the module afresh for each test and reaches it through its entry points alone. The first
// tests check exported names, interfaces, refused classes and the object count, then push frames
// through a ModuleGraph and compare what the sink received. The page tests build on the same
// fixture: they create filter and page from the module, connect them through SetObjects, activate
// the page in a host window and click its buttons. The files written are then compared with the
// filter's own picture, or checked for size or absence.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_module.Handle(), nullptr) << ZNSShotModulePath(); }
  LoadedModule m_module;
};

TEST_F(ModuleTest, OnlyTheFourEntryPointsAreFoundByName) {
  for (const char* name :
       {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"}) {
    EXPECT_NE(m_module.Entry<void*>(name), nullptr) << name;
  }
  // Names internal to the module must not resolve, so no client can come to depend on them.
  for (const char* name :
       {"g_Templates", "g_cTemplates", "g_hInst", "AMovieDllRegisterServer2", "DllMain", "g_pfnCopyRows"}) {
    EXPECT_EQ(m_module.Entry<void*>(name), nullptr) << name;
  }
}

TEST_F(ModuleTest, TheFilterAnswersEveryControlInterfaceAndNamesItsPage) {
  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(m_module.Create(CLSID_ZNSShot, IID_IBaseFilter, &filter), S_OK);
  const struct {
    const char* name;
    const IID& iid;
  } interfaces[] = {
      {"IUnknown", IID_IUnknown},
      {"IPersist", IID_IPersist},
      {"IMediaFilter", IID_IMediaFilter},
      {"IAMovieSetup", IID_IAMovieSetup},
      {"ISpecifyPropertyPages", IID_ISpecifyPropertyPages},
      {"IZNSShot", IID_IZNSShot},
      {"IZNSShot2", IID_IZNSShot2},
      {"IZNSShot3", IID_IZNSShot3},
      {"IZNSShot4", IID_IZNSShot4},
      {"IZNSShotSetting", IID_IZNSShotSetting},
  };
  for (const auto& i : interfaces) {
    ComPtr<IUnknown> answer;
    EXPECT_EQ(filter->QueryInterface(i.iid, answer.OutVoid()), S_OK) << i.name;
  }

  CLSID clsid = GUID_NULL;
  ASSERT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_ZNSShot));

  ComPtr<ISpecifyPropertyPages> pages;
  ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, pages.OutVoid()), S_OK);
  CAUUID list = {};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_TRUE(IsEqualCLSID(list.pElems[0], CLSID_SShotPropertyPage));
  ComPtr<IPropertyPage> page;
  EXPECT_EQ(m_module.Create(list.pElems[0], IID_IPropertyPage, &page), S_OK)
      << "the page it names is made here";
  // GetPages allocates the array and the caller frees it, which has to wait until the page has
  // been created from its first element.
  CoTaskMemFree(list.pElems);
}

TEST_F(ModuleTest, AnyOtherClassIsRefusedAndHandsOutNothing) {
  const CLSID others[] = {GUID_NULL, IID_IZNSShot, CLSID_LegacyAmFilterCategory};
  for (const CLSID& clsid : others) {
    // Starts as a non-null marker, so the null check below proves that the refused call cleared
    // the pointer itself.
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_module.GetClassObject(clsid, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
  }
}

TEST_F(ModuleTest, CanUnloadOnlyOnceEveryObjectIsGone) {
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
  {
    ComPtr<IBaseFilter> filter;
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(m_module.Create(CLSID_ZNSShot, IID_IBaseFilter, &filter), S_OK);
    ASSERT_EQ(m_module.Create(CLSID_SShotPropertyPage, IID_IPropertyPage, &page), S_OK);
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
    filter.Reset();
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE) << "the page is still there";
  }
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

constexpr LONG kWidth = 640;
constexpr LONG kHeight = 480;

// The module's own copy routines carry the frames: plain YUY2, and UYVY turned into YUY2 order.
TEST_F(ModuleTest, TheFilterPassesFramesThroughTheCopyRoutinesInstalledAtLoad) {
  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(m_module.Create(CLSID_ZNSShot, IID_IBaseFilter, &filter), S_OK);
  ModuleGraph graph(filter.Get());
  ASSERT_EQ(graph.Start(Yuy2Type(kWidth, kHeight)), S_OK);
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 1);
  ASSERT_EQ(graph.source()->Push(frame, 0, 1000), S_OK);

  CMediaType uyvy = Yuy2Type(kWidth, kHeight);
  // Only the compression code changes; the subtype stays that of Yuy2Type. The type travels with
  // the second sample, so the format changes in mid-stream without reconnecting.
  reinterpret_cast<VIDEOINFOHEADER*>(uyvy.Format())->bmiHeader.biCompression = kFourccUYVY;
  ASSERT_EQ(graph.source()->Push(frame, SampleOptions{true, 1000, 2000, &uyvy}), S_OK);
  std::vector<BYTE> swapped(frame.size());
  // UYVY and YUY2 differ in the order of bytes within each pair: 10 20 30 40 becomes 20 10 40 30.
  for (size_t i = 0; i < frame.size(); i += 2) {
    swapped[i] = frame[i + 1];
    swapped[i + 1] = frame[i];
  }

  const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[0].bytes == frame);
  EXPECT_TRUE(received[1].bytes == swapped);
}

// The page on the real filter: each button writes the filter's own picture of the video.
class PageOnFilterTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_EQ(m_module.Create(CLSID_ZNSShot, IID_IBaseFilter, &m_filter), S_OK);
    ASSERT_EQ(m_filter->QueryInterface(IID_IZNSShot2, m_snapShot2.OutVoid()), S_OK);
    ASSERT_EQ(m_module.Create(CLSID_SShotPropertyPage, IID_IPropertyPage, &m_page), S_OK);
#ifdef _WIN32
    m_host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
#else
    m_host = PlatformCreateHostWindow(0, 0, 400, 300);
#endif
    ASSERT_NE(m_host, nullptr);
  }
  // Runs even when SetUp or Open stopped early, hence the guards. The page gives up its window
  // first, then its filter, then itself, and the host window that contained it goes last.
  void TearDown() override {
    if (m_dialog) m_page->Deactivate();
    if (m_connected) m_page->SetObjects(0, nullptr);
    m_page.Reset();
    if (m_host) DestroyWindow(m_host);
  }

  void Open() {
    IUnknown* objects[] = {m_filter.Get()};
    ASSERT_EQ(m_page->SetObjects(1, objects), S_OK);
    // Set before Activate, so that TearDown still disconnects the page if activation fails.
    m_connected = true;
    const RECT place = {0, 0, 300, 160};
    ASSERT_EQ(m_page->Activate(m_host, &place, FALSE), S_OK);
    // The page's dialog is a child of the host window with control id 0, so it can be found
    // without the page handing out a handle.
    m_dialog = GetDlgItem(m_host, 0);
    ASSERT_NE(m_dialog, nullptr);
  }

  // A frame kept by the filter, so that every snapshot takes it at once.
  void PushKeptFrame(ModuleGraph& graph) {
    ComPtr<IZNSShot3> settings;
    ASSERT_EQ(m_filter->QueryInterface(IID_IZNSShot3, settings.OutVoid()), S_OK);
    // The option must be on before the push: this is the only frame sent, and a later snapshot has
    // no other to take.
    ASSERT_EQ(settings->SetSnapShotKeepBuffer(TRUE), S_OK);
    ASSERT_EQ(graph.Start(Yuy2Type(kWidth, kHeight)), S_OK);
    ASSERT_EQ(graph.source()->Push(Yuy2Frame(kWidth, kHeight, 5), 0, 1000), S_OK);
  }

  // The file the shared writer makes of the filter's own kWidth x kHeight picture.
  std::vector<BYTE> FiltersPictureFile() {
    // Rows need no padding here, as 640 * 3 = 1920 is already a multiple of four. The buffer
    // belongs to this method and must last until the file has been built from it.
    std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * 3 * kHeight);
    BITMAP picture = {};
    picture.bmBits = pixels.data();
    EXPECT_EQ(m_snapShot2->SnapShot(&picture, kWidth, kHeight), S_OK);
    std::vector<BYTE> file;
    EXPECT_EQ(BuildBitmapFile(picture, &file), S_OK);
    return file;
  }

  std::string Click(int button, int edit, const std::string& name) {
    const std::string path = m_folder.file(name);
    SetDlgItemTextA(m_dialog, edit, path.c_str());
    // SendMessage returns only after the click has been handled, so callers can look for the file
    // at once. The name has to be in the edit field before that.
    SendMessageA(GetDlgItem(m_dialog, button), BM_CLICK, 0, 0);
    return path;
  }

  // The module lives in the base fixture, so it is destroyed after these pointers and its code is
  // still loaded when they release their objects.
  ComPtr<IBaseFilter> m_filter;
  ComPtr<IZNSShot2> m_snapShot2;
  ComPtr<IPropertyPage> m_page;
  HWND m_host = nullptr;
  HWND m_dialog = nullptr;
  bool m_connected = false;
  TempFolder m_folder;
};

TEST_F(PageOnFilterTest, BothButtonsWriteTheFiltersPictureOfTheVideo) {
  ModuleGraph graph(m_filter.Get());
  PushKeptFrame(graph);
  Open();
  const std::vector<BYTE> expected = FiltersPictureFile();
  // A bitmap file has 14 + 40 bytes of headers, and the pixels take 640 * 3 * 480 = 921600.
  // Checking this first keeps two empty results from passing as equal.
  ASSERT_EQ(expected.size(), 54u + 921600u);
  const struct {
    const char* what;
    int button;
    int edit;
  } buttons[] = {
      {"first button", ZNSSHOT_IDC_SNAPSHOT_BUTTON, ZNSSHOT_IDC_SNAPSHOT_FILE},
      {"second button", ZNSSHOT_IDC_SNAPSHOT2_BUTTON, ZNSSHOT_IDC_SNAPSHOT2_FILE},
  };
  for (const auto& b : buttons) {
    EXPECT_TRUE(ReadFileBytes(Click(b.button, b.edit, std::string(b.what) + ".bmp")) == expected) << b.what;
  }
}

// In pool mode a classic request gets no frame without the keep-buffer option: the page's click
// can only write the next frame if connecting it left the filter in classic mode.
TEST_F(PageOnFilterTest, ThePageLeavesTheFilterInClassicModeAndTakesTheNextFrame) {
  ModuleGraph graph(m_filter.Get());
  ASSERT_EQ(graph.Start(Yuy2Type(kWidth, kHeight)), S_OK);
  Open();
  std::atomic<bool> stop{false};
  // Frames must come from another thread, because the click below holds this one while the
  // snapshot waits for the next frame. The limit of 2000 pushes, at least 2 ms apart, ends the
  // loop even if stop is never set.
  auto streaming = std::async(std::launch::async, [&] {
    const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 9);
    for (int i = 0; !stop && i < 2000; ++i) {
      graph.source()->Push(frame, i * 1000, (i + 1) * 1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const std::string path = Click(ZNSSHOT_IDC_SNAPSHOT2_BUTTON, ZNSSHOT_IDC_SNAPSHOT2_FILE, "next.bmp");
  stop = true;
  // Waits for the pushing thread to finish before the graph it uses is destroyed at the end of the
  // test.
  streaming.get();
  EXPECT_EQ(ReadFileBytes(path).size(), 54u + 921600u);
}

TEST_F(PageOnFilterTest, ButtonsWriteNothingBeforeTheFilterHasAFormat) {
  // No graph is started here, so the filter's input is unconnected and the clicks have no video
  // format to work from.
  Open();
  EXPECT_FALSE(
      std::filesystem::exists(Click(ZNSSHOT_IDC_SNAPSHOT_BUTTON, ZNSSHOT_IDC_SNAPSHOT_FILE, "1.bmp")));
  EXPECT_FALSE(
      std::filesystem::exists(Click(ZNSSHOT_IDC_SNAPSHOT2_BUTTON, ZNSSHOT_IDC_SNAPSHOT2_FILE, "2.bmp")));
}

}  // namespace
}  // namespace znsshot::test
