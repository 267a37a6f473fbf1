// property_frame_shot.cpp: shows the registered filter's page in the system property frame while a
// graph runs, so that a screenshot can be taken of it, then clicks the second button.
//
//   property_frame_shot HANDSHAKE_FOLDER BITMAP_FILE
//
// Writes HANDSHAKE_FOLDER\frame-up once the frame is shown, waits for HANDSHAKE_FOLDER\shot-taken,
// clicks the second SnapShot button with BITMAP_FILE as its name and closes the frame. The outcome
// goes to HANDSHAKE_FOLDER\result: "ok", or what went wrong (the desktop it runs in may not hand
// back an exit code).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/graph/find_pin.h"
#include "host/graph/push_source.h"
#include "module/page_resources.h"
#include "platform/com_ptr.h"
#include "support/counting_frame_generator.h"
#include "znsshot/znsshot_interfaces.h"

// After windows.h, which they need.
#include <prsht.h>

#include "frame_windows.h"

namespace {

using znsshot::graph::FindPin;
using znsshot::graph::PushSource;
using znsshot::test::FindChild;

// Not in mingw-w64's uuids.h.
constexpr CLSID kClsidNullRenderer = {
    0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
constexpr LONG kWidth = 320;
constexpr LONG kHeight = 240;
constexpr int kMaxTicks = 600;  // a minute of 100 ms ticks

struct Visit {
  std::string folder;
  std::string bitmap;
  std::string tabTitle;
  bool announced = false;
  bool clicked = false;
  int ticks = 0;
} g_visit;

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteText(const std::string& path, const std::string& text) {
  if (FILE* file = std::fopen(path.c_str(), "w")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
}

void CALLBACK VisitFrame(HWND, UINT, UINT_PTR timer, DWORD) {
  if (++g_visit.ticks > kMaxTicks) {
    KillTimer(nullptr, timer);
    PostQuitMessage(1);  // ends the frame's modal loop
    return;
  }
  HWND frame = znsshot::test::FindPropertyFrame();
  if (!frame) return;
  if (!g_visit.announced) {
    g_visit.tabTitle = znsshot::test::FirstTabTitle(frame);
    WriteText(g_visit.folder + "\\frame-up", g_visit.tabTitle);
    g_visit.announced = true;
    return;
  }
  if (!FileExists(g_visit.folder + "\\shot-taken")) return;
  KillTimer(nullptr, timer);
  HWND edit = FindChild(frame, ZNSSHOT_IDC_SNAPSHOT2_FILE, nullptr);
  HWND button = FindChild(frame, ZNSSHOT_IDC_SNAPSHOT2_BUTTON, nullptr);
  if (edit && button) {
    SetWindowTextA(edit, g_visit.bitmap.c_str());
    SendMessageA(button, BM_CLICK, 0, 0);
    g_visit.clicked = true;
  }
  PostMessageA(frame, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

// Builds source -> filter -> Wine's Null Renderer, runs it, and shows the filter's pages.
std::string ShowPages() {
  ComPtr<IGraphBuilder> graph;
  ComPtr<IMediaControl> control;
  ComPtr<IBaseFilter> filter;
  ComPtr<IBaseFilter> source;
  ComPtr<IBaseFilter> renderer;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              graph.OutVoid())) ||
      FAILED(graph->QueryInterface(IID_IMediaControl, control.OutVoid())))
    return "no filter graph";
  if (FAILED(
          CoCreateInstance(CLSID_ZNSShot, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.OutVoid())))
    return "the filter is not registered";
  PushSource* pushSource = nullptr;
  if (FAILED(PushSource::Create(
          std::make_unique<znsshot::test::CountingFrameGenerator>(
              std::vector<znsshot::test::CountingFrameGenerator::Size>{{kWidth, kHeight}}, 30 * 120),
          &pushSource)))
    return "no source";
  *source.Out() = pushSource;  // the reference Create handed out
  if (FAILED(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              renderer.OutVoid())))
    return "no null renderer";
  if (FAILED(graph->AddFilter(source.Get(), L"Source")) ||
      FAILED(graph->AddFilter(filter.Get(), L"ZNSShot")) ||
      FAILED(graph->AddFilter(renderer.Get(), L"Null Renderer")) ||
      FAILED(graph->ConnectDirect(ComPtr<IPin>(FindPin(source.Get(), PINDIR_OUTPUT)).Get(),
                                  ComPtr<IPin>(FindPin(filter.Get(), PINDIR_INPUT)).Get(), nullptr)) ||
      FAILED(graph->ConnectDirect(ComPtr<IPin>(FindPin(filter.Get(), PINDIR_OUTPUT)).Get(),
                                  ComPtr<IPin>(FindPin(renderer.Get(), PINDIR_INPUT)).Get(), nullptr)) ||
      FAILED(control->Run()))
    return "the graph did not run";

  ComPtr<ISpecifyPropertyPages> pages;
  CAUUID list = {};
  if (FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages, pages.OutVoid())) ||
      FAILED(pages->GetPages(&list)))
    return "no pages";
  IUnknown* objects[] = {filter.Get()};
  SetTimer(nullptr, 0, 100, VisitFrame);
  HRESULT hr = OleCreatePropertyFrame(nullptr, 20, 20, L"ZNSShot", 1, objects, list.cElems, list.pElems, 0, 0,
                                      nullptr);
  CoTaskMemFree(list.pElems);
  control->Stop();
  if (FAILED(hr)) return "OleCreatePropertyFrame failed";
  if (!g_visit.announced) return "the frame never showed";
  if (g_visit.tabTitle != "ZNSnapShot") return "the tab reads \"" + g_visit.tabTitle + "\"";
  if (!g_visit.clicked) return "no second button in the frame";
  std::error_code error;
  const auto size = std::filesystem::file_size(g_visit.bitmap, error);
  if (error || size != 54u + kWidth * 3 * kHeight) return "the bitmap file is missing or of the wrong size";
  return "ok";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  g_visit.folder = argv[1];
  g_visit.bitmap = argv[2];
  if (FAILED(CoInitialize(nullptr))) return 3;
  const std::string result = ShowPages();
  CoUninitialize();
  WriteText(g_visit.folder + "\\result", result);
  return result == "ok" ? 0 : 1;
}
