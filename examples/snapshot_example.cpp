// snapshot_example.cpp: a host of the ZNSShot filter in one file. It builds the graph
// source -> ZNSShot -> null renderer, runs a series of three pictures through a callback, then
// takes the frame at 2.51 s from the frame history, and writes every picture as a .bmp file.
//
//   snapshot_example MODULE FOLDER
//
// MODULE is the filter's module (znsshot.ax, libznsshot.so), used when the filter is not
// registered; the pictures go into FOLDER. The source is the project's moving test pattern (640 x
// 480, 30 frames a second), standing in for the capture or file source of a real host.
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/define_guids.h"  // this file instantiates the filter's identifiers

#include "host/graph/find_pin.h"
#include "host/graph/push_source.h"
#include "host/sources/source_frame_generator.h"
#include "host/sources/test_pattern.h"
#include "platform/com_ptr.h"
#include "znsshot/znsshot_interfaces.h"

#ifdef _WIN32
#include "platform/extra_guids.h"
#else
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#endif

namespace {

using znsshot::graph::FindPin;

constexpr REFERENCE_TIME kSecond = 10'000'000;  // REFERENCE_TIME counts 100 ns
// A bound for a stream that stopped moving, not for a slow one: on a loaded machine (or under a
// sanitizer) two seconds of video may take many times as long.
constexpr DWORD kPlayTimeoutMs = 120'000;

// A picture that outlives the filter's call: the record's bmBits then points at our own pixels.
struct Picture {
  BITMAP record{};
  std::vector<BYTE> pixels;

  Picture(LONG width, LONG height) : pixels(static_cast<size_t>(width) * 3 * height) {
    record.bmBits = pixels.data();
  }
  // A copy of a picture the filter lends to a callback. Its rows are packed: bmWidthBytes is
  // width x 3, with no padding to 4 bytes.
  explicit Picture(const BITMAP& lent)
      : record(lent),
        pixels(
            static_cast<const BYTE*>(lent.bmBits),
            static_cast<const BYTE*>(lent.bmBits) + static_cast<size_t>(lent.bmWidthBytes) * lent.bmHeight) {
    record.bmBits = pixels.data();
  }
};

#ifdef _WIN32
// The system's filter graph manager with its Null Renderer. Without a clock, the renderer takes
// every frame at once instead of at its time.
class Graph {
 public:
  HRESULT Build(IBaseFilter* source, IBaseFilter* filter) {
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  m_graph.OutVoid());
    if (SUCCEEDED(hr))
      hr = CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            m_renderer.OutVoid());
    if (SUCCEEDED(hr)) hr = m_graph->AddFilter(source, L"Source");
    if (SUCCEEDED(hr)) hr = m_graph->AddFilter(filter, L"ZNSShot");
    if (SUCCEEDED(hr)) hr = m_graph->AddFilter(m_renderer.Get(), L"Null Renderer");
    if (SUCCEEDED(hr)) hr = Connect(source, filter);
    if (SUCCEEDED(hr)) hr = Connect(filter, m_renderer.Get());
    ComPtr<IMediaFilter> timing;
    if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaFilter, timing.OutVoid());
    if (SUCCEEDED(hr)) hr = timing->SetSyncSource(nullptr);
    if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaControl, m_control.OutVoid());
    if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaEvent, m_events.OutVoid());
    if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaSeeking, m_seeking.OutVoid());
    return hr;
  }

  // Plays [start, stop) of the source's stream to its end, then stops.
  HRESULT Play(REFERENCE_TIME start, REFERENCE_TIME stop) {
    HRESULT hr = m_seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                         AM_SEEKING_AbsolutePositioning);
    if (SUCCEEDED(hr)) hr = m_control->Run();
    if (SUCCEEDED(hr)) hr = WaitForEnd();
    m_control->Stop();
    return hr;
  }

 private:
  HRESULT Connect(IBaseFilter* from, IBaseFilter* to) {
    ComPtr<IPin> out(FindPin(from, PINDIR_OUTPUT)), in(FindPin(to, PINDIR_INPUT));
    return out && in ? m_graph->ConnectDirect(out.Get(), in.Get(), nullptr) : VFW_E_NOT_CONNECTED;
  }

  // Short waits on the event queue: it may answer "empty" at once however long the wait asked for.
  HRESULT WaitForEnd() {
    const DWORD begun = GetTickCount();
    do {
      LONG code = 0;
      LONG_PTR param1 = 0, param2 = 0;
      if (m_events->GetEvent(&code, &param1, &param2, 100) != S_OK) continue;
      m_events->FreeEventParams(code, param1, param2);
      if (code == EC_COMPLETE) return S_OK;
      if (code == EC_ERRORABORT || code == EC_USERABORT) return E_ABORT;
    } while (GetTickCount() - begun < kPlayTimeoutMs);
    return VFW_E_TIMEOUT;
  }

  ComPtr<IGraphBuilder> m_graph;  // declared first, released last: it holds its filters
  ComPtr<IBaseFilter> m_renderer;
  ComPtr<IMediaControl> m_control;
  ComPtr<IMediaEvent> m_events;
  ComPtr<IMediaSeeking> m_seeking;
};
#else
// Linux has no filter graph manager: the project's own graph runner and null renderer stand in,
// with the same pins, connection protocol and state changes.
class Graph {
 public:
  ~Graph() {
    if (!m_runner) return;
    m_runner->Stop();
    for (IBaseFilter* filter : m_added) m_runner->RemoveFilter(filter);
  }

  HRESULT Build(IBaseFilter* source, IBaseFilter* filter) {
    HRESULT hr = znsshot::graph::GraphRunner::Create(m_runner.Out());
    znsshot::graph::NullRenderer::Options options;
    options.recordSamples = false;
    if (SUCCEEDED(hr)) hr = znsshot::graph::NullRenderer::Create(std::move(options), m_renderer.Out());
    for (IBaseFilter* member : {source, filter, static_cast<IBaseFilter*>(m_renderer.Get())}) {
      if (SUCCEEDED(hr)) hr = m_runner->AddFilter(member, nullptr);
      if (SUCCEEDED(hr)) m_added.push_back(member);
    }
    if (SUCCEEDED(hr)) hr = Connect(source, filter);
    if (SUCCEEDED(hr)) hr = Connect(filter, m_renderer.Get());
    return hr;
  }

  HRESULT Play(REFERENCE_TIME start, REFERENCE_TIME stop) {
    HRESULT hr =
        m_runner->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
    if (SUCCEEDED(hr)) hr = m_runner->Run();
    if (SUCCEEDED(hr)) hr = m_runner->WaitForCompletion(kPlayTimeoutMs);
    m_runner->Stop();
    return hr;
  }

 private:
  HRESULT Connect(IBaseFilter* from, IBaseFilter* to) {
    ComPtr<IPin> out(FindPin(from, PINDIR_OUTPUT)), in(FindPin(to, PINDIR_INPUT));
    return out && in ? m_runner->Connect(out.Get(), in.Get()) : VFW_E_NOT_CONNECTED;
  }

  ComPtr<znsshot::graph::GraphRunner> m_runner;
  ComPtr<znsshot::graph::NullRenderer> m_renderer;
  std::vector<IBaseFilter*> m_added;
};
#endif

// The registered filter, or else the one in the module file, through its class factory.
HRESULT CreateFilter(const char* modulePath, IBaseFilter** filter) {
  if (SUCCEEDED(CoCreateInstance(CLSID_ZNSShot, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                 reinterpret_cast<void**>(filter))))
    return S_OK;
  static HMODULE module = LoadLibraryA(modulePath);  // kept loaded while any filter lives
  // Through the generic pointer, as every caller of GetProcAddress does.
  void* entry = module ? reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(entry);
  if (getClassObject == nullptr) return E_FAIL;
  ComPtr<IClassFactory> factory;
  HRESULT hr = getClassObject(CLSID_ZNSShot, IID_IClassFactory, factory.OutVoid());
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
  return hr;
}

// The series' callback runs on the streaming thread: it only copies the picture, and the stream
// waits while it does. Files are written afterwards, on the main thread.
struct SeriesPictures {
  std::mutex lock;
  std::vector<Picture> pictures;
  std::vector<REFERENCE_TIME> catchTimes;
  LONG expected = 0;
};
SeriesPictures* g_series = nullptr;

void OnSeriesPicture(BITMAP* picture, REFERENCE_TIME catchTime, DWORD /*context*/) {
  std::lock_guard<std::mutex> guard(g_series->lock);
  // After the last picture the callback comes once more, as the series' end.
  if (static_cast<LONG>(g_series->catchTimes.size()) == g_series->expected) return;
  g_series->catchTimes.push_back(catchTime);
  g_series->pictures.push_back(picture ? Picture(*picture) : Picture(0, 0));
}

// A 24-bit .bmp file. The filter's rows are packed and bottom row first, as a bottom-up DIB wants
// them; the file pads each row to 4 bytes.
bool Write(const Picture& picture, const std::string& file) {
  if (picture.pixels.empty()) {
    std::fprintf(stderr, "no picture for %s\n", file.c_str());
    return false;
  }
  const BITMAP& r = picture.record;
  const DWORD paddedRow = (static_cast<DWORD>(r.bmWidthBytes) + 3) & ~3u;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = r.bmWidth;
  info.biHeight = r.bmHeight;  // positive: bottom row first
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = paddedRow * static_cast<DWORD>(r.bmHeight);
  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof(header) + sizeof(info);
  header.bfSize = header.bfOffBits + info.biSizeImage;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  const char padding[3] = {};
  for (LONG row = 0; row < r.bmHeight; ++row) {
    out.write(
        reinterpret_cast<const char*>(picture.pixels.data()) + static_cast<size_t>(row) * r.bmWidthBytes,
        r.bmWidthBytes);
    out.write(padding, paddedRow - static_cast<DWORD>(r.bmWidthBytes));
  }
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
  }
  std::printf("wrote %s: %dx%d\n", file.c_str(), static_cast<int>(picture.record.bmWidth),
              static_cast<int>(picture.record.bmHeight));
  return true;
}

int Fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "%s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
  return 1;
}

int Run(const char* modulePath, const std::string& folder) {
  ComPtr<IBaseFilter> filter;
  HRESULT hr = CreateFilter(modulePath, filter.Out());
  if (FAILED(hr)) return Fail("creating the filter", hr);
  ComPtr<znsshot::graph::PushSource> source;
  hr = znsshot::graph::PushSource::Create(std::make_unique<znsshot::sources::SourceFrameGenerator>(
                                              std::make_unique<znsshot::sources::TestPatternSource>(),
                                              znsshot::sources::SeekTarget::FrameContaining),
                                          source.Out());
  if (FAILED(hr)) return Fail("creating the source", hr);
  Graph graph;
  hr = graph.Build(source.Get(), filter.Get());
  if (FAILED(hr)) return Fail("building the graph", hr);

  // A series: three pictures of 160 x 120, at 1 s, 1.5 s and 2 s. It needs the keep-buffer option
  // on, and it outlives the end of the stream: the host ends it.
  ComPtr<IZNSShot3> series;
  hr = filter->QueryInterface(IID_IZNSShot3, series.OutVoid());
  if (FAILED(hr)) return Fail("asking for IZNSShot3", hr);
  SeriesPictures pictures;
  pictures.expected = 3;
  g_series = &pictures;
  series->SetSnapShotKeepBuffer(TRUE);
  hr = series->SnapShotContinue(OnSeriesPicture, 1 * kSecond, pictures.expected, kSecond / 2, 0, 160, 120);
  if (SUCCEEDED(hr)) hr = graph.Play(0, 2 * kSecond + 1);
  series->AbortSnapShotContinue();
  if (FAILED(hr)) return Fail("playing the series", hr);
  if (static_cast<LONG>(pictures.pictures.size()) != pictures.expected) return Fail("the series", E_FAIL);
  for (size_t i = 0; i < pictures.pictures.size(); ++i) {
    std::printf("series picture %zu caught at %lld ms\n", i + 1,
                static_cast<long long>(pictures.catchTimes[i] / 10'000));
    if (!Write(pictures.pictures[i], folder + "/series-" + std::to_string(i + 1) + ".bmp")) return 1;
  }

  // A picture by time from the frame history: asking for IZNSShot4 puts the filter in pool mode
  // for good. The stretch played ends with the frame at the time, which the history then holds.
  ComPtr<IZNSShot4> history;
  hr = filter->QueryInterface(IID_IZNSShot4, history.OutVoid());
  if (FAILED(hr)) return Fail("asking for IZNSShot4", hr);
  const REFERENCE_TIME at = 2 * kSecond + kSecond / 2 + kSecond / 100;  // 2.51 s, inside frame 75
  hr = graph.Play(at, at + 1);
  if (FAILED(hr)) return Fail("playing up to the snapshot", hr);
  Picture snapshot(320, 240);
  hr = history->SnapShot4(&snapshot.record, 320, 240, at);
  if (FAILED(hr)) return Fail("SnapShot4", hr);
  return Write(snapshot, folder + "/snapshot.bmp") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: snapshot_example MODULE FOLDER\n");
    return 2;
  }
  // The filter is free-threaded; its callbacks come on the graph's own threads.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const int result = Run(argv[1], argv[2]);
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
