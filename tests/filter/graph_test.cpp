// graph_test.cpp: ZNSShot between the push source and a null renderer, run by a filter graph while
// the test thread takes snapshots, a history snapshot and a short series: in our graph runner and,
// on Windows, in the system's own filter graph manager with its Null Renderer.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "filter/copy_rows.h"
#include "filter_graph.h"
#include "gated_frames.h"
#include "host/graph/find_pin.h"
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/graph/push_source.h"
#include "support/expected_picture.h"

#ifdef _WIN32
#include <filesystem>

#include "platform/com_ptr.h"
#include "support/avi_writer.h"
#endif

namespace znsshot::test {
namespace {

// Runs ZNSShot in a complete graph while the test thread makes its requests. Playback hides which
// graph implementation connects and runs the filters, so the GraphTest cases are written once for
// both. GatedFrames holds the stream before a chosen frame, which tells the test which frame
// passed last; after the request, Open lets the stream run to its end. Expected pictures are
// computed from the same numbered frames. On Windows a separate test plays an AVI file through the
// system splitter and checks the length of each sample.
constexpr LONG kWidth = 64;
constexpr LONG kHeight = 32;
constexpr LONG kFrames = 12;
constexpr LONG kPictureWidth = 32;
constexpr LONG kPictureHeight = 16;
// 400000 units of 100 ns, so 40 ms per frame.
constexpr REFERENCE_TIME kFrame = GatedFrames::kFrameDuration;
// Upper limit for each wait, so that a stalled graph fails the test instead of hanging it.
constexpr DWORD kWaitMs = 10000;

std::vector<BYTE> PictureOf(LONG frame) {
  return ExpectedPicture(Yuy2Frame(kWidth, kHeight, frame), kWidth, kHeight, kPictureWidth, kPictureHeight,
                         3);
}

// A graph that holds source -> ZNSShot -> renderer.
class Playback {
 public:
  virtual ~Playback() = default;
  // Returns void because the ASSERT macros used in the overrides need a function without a result.
  virtual void Build(IBaseFilter* source, IBaseFilter* filter) = 0;
  virtual HRESULT Run() = 0;
  virtual bool WaitForCompletion() = 0;
  virtual HRESULT Stop() = 0;
};

// Takes the graph as void* with a plain function pointer, so one helper serves both graph types;
// the lambdas passed in capture nothing and therefore convert. The pins come from FindPin with a
// reference each, released here after the connection.
void Connect(HRESULT (*connect)(void*, IPin*, IPin*), void* graph, IBaseFilter* from, IBaseFilter* to) {
  IPin* out = graph::FindPin(from, PINDIR_OUTPUT);
  IPin* in = graph::FindPin(to, PINDIR_INPUT);
  ASSERT_TRUE(out && in);
  EXPECT_EQ(connect(graph, out, in), S_OK);
  out->Release();
  in->Release();
}

class OurPlayback : public Playback {
 public:
  ~OurPlayback() override {
    // GraphTest::TearDown expects its own reference to be the last one on the filter once this
    // destructor has run, so the filters must leave the runner here.
    for (IBaseFilter* filter : m_added) m_runner->RemoveFilter(filter);
    m_renderer->Release();
    m_runner->Release();
  }
  void Build(IBaseFilter* source, IBaseFilter* filter) override {
    ASSERT_EQ(graph::GraphRunner::Create(&m_runner), S_OK);
    ASSERT_EQ(graph::NullRenderer::Create(&m_renderer), S_OK);
    m_added = {source, filter, m_renderer};
    ASSERT_EQ(m_runner->AddFilter(source, L"Source"), S_OK);
    ASSERT_EQ(m_runner->AddFilter(filter, L"ZNSShot"), S_OK);
    ASSERT_EQ(m_runner->AddFilter(m_renderer, L"Renderer"), S_OK);
    auto connect = [](void* g, IPin* out, IPin* in) {
      return static_cast<graph::GraphRunner*>(g)->Connect(out, in);
    };
    Connect(connect, m_runner, source, filter);
    Connect(connect, m_runner, filter, m_renderer);
  }
  HRESULT Run() override { return m_runner->Run(); }
  bool WaitForCompletion() override { return m_runner->WaitForCompletion(kWaitMs) == S_OK; }
  HRESULT Stop() override { return m_runner->Stop(); }

 private:
  graph::GraphRunner* m_runner = nullptr;
  graph::NullRenderer* m_renderer = nullptr;
  std::vector<IBaseFilter*> m_added;
};

#ifdef _WIN32
// Not in mingw-w64's uuids.h.
constexpr CLSID kClsidNullRenderer = {
    0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

class WinePlayback : public Playback {
 public:
  WinePlayback() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  // Build can stop at any ASSERT, so each pointer may still be null. The interfaces are released
  // before CoUninitialize, since COM objects must not be used after it.
  ~WinePlayback() override {
    if (m_control) m_control->Release();
    if (m_events) m_events->Release();
    if (m_graph) m_graph->Release();
    if (m_renderer) m_renderer->Release();
    CoUninitialize();
  }
  void Build(IBaseFilter* source, IBaseFilter* filter) override {
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&m_graph)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&m_renderer)),
              S_OK);
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control)), S_OK);
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_events)), S_OK);
    ASSERT_EQ(m_graph->AddFilter(source, L"Source"), S_OK);
    ASSERT_EQ(m_graph->AddFilter(filter, L"ZNSShot"), S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_renderer, L"Null Renderer"), S_OK);
    auto connect = [](void* g, IPin* out, IPin* in) {
      // ConnectDirect inserts no intermediate filters, so the graph stays source, ZNSShot,
      // renderer.
      return static_cast<IGraphBuilder*>(g)->ConnectDirect(out, in, nullptr);
    };
    Connect(connect, m_graph, source, filter);
    Connect(connect, m_graph, filter, m_renderer);
    // Without a clock the renderer presents at once.
    IMediaFilter* mediaFilter = nullptr;
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&mediaFilter)), S_OK);
    mediaFilter->SetSyncSource(nullptr);
    mediaFilter->Release();
  }
  HRESULT Run() override {
    const HRESULT hr = m_control->Run();
    // Run may return S_FALSE while filters are still changing state. It is folded into S_OK so
    // that the tests can compare with S_OK for both playbacks.
    return SUCCEEDED(hr) ? S_OK : hr;
  }
  bool WaitForCompletion() override {
    // The tick count may wrap. The signed difference in the loop still works: 0xFFFFFF00 + 10000
    // wraps to 9744, and 9744 - 0xFFFFFF00 is again 10000.
    const DWORD deadline = GetTickCount() + kWaitMs;
    LONG code;
    LONG_PTR param1, param2;
    while (LONG(deadline - GetTickCount()) > 0) {
      // Waits in slices of 100 ms so that the deadline is looked at again even when no event
      // comes.
      if (m_events->GetEvent(&code, &param1, &param2, 100) != S_OK) continue;
      // Every event received has to be freed, including those the loop ignores; code is a local
      // copy and stays usable afterwards.
      m_events->FreeEventParams(code, param1, param2);
      if (code == EC_COMPLETE) return true;
      if (code == EC_ERRORABORT || code == EC_USERABORT) return false;
    }
    return false;
  }
  HRESULT Stop() override { return m_control->Stop(); }

 private:
  IGraphBuilder* m_graph = nullptr;
  IBaseFilter* m_renderer = nullptr;
  IMediaControl* m_control = nullptr;
  IMediaEvent* m_events = nullptr;
};
#endif

struct SeriesCall {
  bool picture;
  REFERENCE_TIME catchTime;
  std::vector<BYTE> pixels;
};
// Guards g_series between the callback, which runs while the graph is streaming, and the test
// thread that reads the result.
std::mutex g_seriesLock;
std::vector<SeriesCall> g_series;

// Copies the pixels out during the call, like the recorder of the continuous tests, but ignores
// the context.
void RecordSeries(BITMAP* bitmap, REFERENCE_TIME catchTime, DWORD) {
  SeriesCall call{bitmap != nullptr, catchTime, {}};
  if (bitmap) {
    const BYTE* bits = static_cast<const BYTE*>(bitmap->bmBits);
    call.pixels.assign(bits, bits + bitmap->bmWidthBytes * bitmap->bmHeight);
  }
  std::lock_guard lock(g_seriesLock);
  g_series.push_back(std::move(call));
}

// The parameter chooses the graph: true for the system's graph manager, false for our runner.
class GraphTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    InitCopyRoutines(TRUE, &CLSID_ZNSShot);
#ifdef _WIN32
    if (GetParam()) m_playback = std::make_unique<WinePlayback>();
#endif
    // Also the only choice outside Windows, where the branch above is not compiled.
    if (!m_playback) m_playback = std::make_unique<OurPlayback>();
    auto owned = std::make_unique<GatedFrames>(kWidth, kHeight, kFrames);
    // Taken before the move below hands the generator to the push source. The raw pointer is for
    // gate control only and must not be used once m_source is gone.
    m_frames = owned.get();
    ASSERT_EQ(graph::PushSource::Create(std::move(owned), &m_source), S_OK);
    HRESULT hr = S_OK;
    CUnknown* object = ZNSShot::CreateInstance(nullptr, &hr);
    // The new object has no reference yet; this query takes the first one, which TearDown gives
    // back.
    ASSERT_EQ(object->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&m_filter)),
              S_OK);
    g_series.clear();
  }
  void TearDown() override {
    // The playback goes first so that the graph lets go of the filters before their last
    // references are released.
    m_playback.reset();
    if (m_source) m_source->Release();
    if (m_filter) {
      // A count above zero would mean that a graph, a pin connection or a test still holds the
      // filter.
      EXPECT_EQ(m_filter->Release(), 0u);
    }
  }
  template <typename Interface>
  Interface* Query(REFIID iid) {
    void* p = nullptr;
    EXPECT_EQ(m_filter->QueryInterface(iid, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();  // the test holds the filter itself
    return static_cast<Interface*>(p);
  }
  std::vector<BYTE> SnapShot(HRESULT* result) {
    // The caller provides the pixel memory and sets only bmBits. A row is 32 * 3 = 96 bytes,
    // already a multiple of four, so width * height * 3 = 1536 bytes need no room for padding.
    std::vector<BYTE> pixels(kPictureWidth * kPictureHeight * 3);
    BITMAP bitmap = {};
    bitmap.bmBits = pixels.data();
    *result = Query<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, kPictureWidth, kPictureHeight);
    return pixels;
  }
  std::unique_ptr<Playback> m_playback;
  GatedFrames* m_frames = nullptr;
  graph::PushSource* m_source = nullptr;
  IBaseFilter* m_filter = nullptr;
};

TEST_P(GraphTest, SnapShotAndSeriesWhileRunning) {
  m_playback->Build(m_source, m_filter);
  IZNSShot4* shot = Query<IZNSShot4>(IID_IZNSShot3);
  // Switched on before Run, so that frames are kept from the start and frame 4 is available when
  // the stream is held.
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  // Frames 0 to 4 pass and frame 5 waits, which makes frame 4 the one that SnapShot must return.
  m_frames->HoldBefore(5);
  ASSERT_EQ(m_playback->Run(), S_OK);
  ASSERT_TRUE(m_frames->WaitUntilHeld(kWaitMs));
  HRESULT hr = E_FAIL;
  const std::vector<BYTE> picture = SnapShot(&hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(picture, PictureOf(4));

  // Requested while frame 5 is still held, so the start at frame 6 lies ahead of the stream. Frame
  // 5 then passes without a picture, and frames 6, 7 and 8 are caught.
  ASSERT_EQ(shot->SnapShotContinue(RecordSeries, 6 * kFrame, 3, kFrame, 0, kPictureWidth, kPictureHeight),
            S_OK);
  m_frames->Open();
  ASSERT_TRUE(m_playback->WaitForCompletion());
  EXPECT_EQ(m_playback->Stop(), S_OK);
  std::lock_guard lock(g_seriesLock);
  ASSERT_EQ(g_series.size(), 4u);
  for (LONG i = 0; i < 3; ++i) {
    EXPECT_TRUE(g_series[i].picture);
    EXPECT_EQ(g_series[i].catchTime, (6 + i) * kFrame);
    EXPECT_EQ(g_series[i].pixels, PictureOf(6 + i));
  }
  EXPECT_FALSE(g_series[3].picture);
  // The fourth call is the end notice, carrying the catch time of the last picture.
  EXPECT_EQ(g_series[3].catchTime, 8 * kFrame);
}

TEST_P(GraphTest, HistorySnapShotWhileRunning) {
  m_playback->Build(m_source, m_filter);
  IZNSShot4* pool = Query<IZNSShot4>(IID_IZNSShot4);
  // Room for all 12 frames, so frame 3 cannot have been pushed out by the time it is asked for.
  ASSERT_EQ(pool->SetSnapShotBufferMaxSize(kFrames), S_OK);
  ASSERT_EQ(pool->SetSnapShotKeepBuffer(TRUE), S_OK);
  m_frames->HoldBefore(8);
  ASSERT_EQ(m_playback->Run(), S_OK);
  ASSERT_TRUE(m_frames->WaitUntilHeld(kWaitMs));
  std::vector<BYTE> pixels(kPictureWidth * kPictureHeight * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  // Frames 0 to 7 have passed. The time 3 * 400000 + 1 = 1200001 lies just inside frame 3, which
  // covers 1200000 up to 1600000, so an older frame is found by a time that is not its exact
  // start.
  EXPECT_EQ(pool->SnapShot4(&bitmap, kPictureWidth, kPictureHeight, 3 * kFrame + 1), S_OK);
  EXPECT_EQ(pixels, PictureOf(3));
  m_frames->Open();
  ASSERT_TRUE(m_playback->WaitForCompletion());
  EXPECT_EQ(m_playback->Stop(), S_OK);
}

#ifdef _WIN32
// The system's AVI splitter offers YUY2 as samples of variable size, whose type declares no length:
// each sample that leaves ZNSShot must still say how long it is, or the next filter sees none.
TEST(AviSplitterGraphTest, SamplesOfAVariableSizeTypeLeaveWithTheirLength) {
  InitCopyRoutines(TRUE, &CLSID_ZNSShot);
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  {
    constexpr LONG kAviFrames = 6;
    Yuy2Clip clip;
    clip.width = kWidth;
    clip.height = kHeight;
    for (LONG i = 0; i < kAviFrames; ++i) clip.frames.push_back(Yuy2Frame(kWidth, kHeight, i));
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "znsshot_variable_size.avi";
    ASSERT_TRUE(WriteYuy2Avi(path.string(), clip));

    ComPtr<IGraphBuilder> manager;
    ComPtr<IMediaControl> control;
    ComPtr<IBaseFilter> reader;
    ComPtr<IBaseFilter> splitter;
    ComPtr<IBaseFilter> filter;
    ComPtr<graph::NullRenderer> renderer;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               manager.OutVoid()),
              S_OK);
    ASSERT_EQ(manager->QueryInterface(IID_IMediaControl, control.OutVoid()), S_OK);
    ASSERT_EQ(
        CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reader.OutVoid()),
        S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_AviSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               splitter.OutVoid()),
              S_OK);
    ComPtr<IFileSourceFilter> file;
    ASSERT_EQ(reader->QueryInterface(IID_IFileSourceFilter, file.OutVoid()), S_OK);
    // Has to precede the first Connect: the reader needs the file before it can offer a stream to
    // the splitter.
    ASSERT_EQ(file->Load(path.wstring().c_str(), nullptr), S_OK);
    HRESULT hr = S_OK;
    CUnknown* object = ZNSShot::CreateInstance(nullptr, &hr);
    // Takes the first reference on the new object, which the ComPtr then owns.
    ASSERT_EQ(object->NonDelegatingQueryInterface(IID_IBaseFilter, filter.OutVoid()), S_OK);
    graph::NullRenderer::Options options;
    // The checks at the end read the samples back through Records().
    options.recordSamples = true;
    ASSERT_EQ(graph::NullRenderer::Create(std::move(options), renderer.Out()), S_OK);
    ASSERT_EQ(manager->AddFilter(reader.Get(), L"Reader"), S_OK);
    ASSERT_EQ(manager->AddFilter(splitter.Get(), L"Splitter"), S_OK);
    ASSERT_EQ(manager->AddFilter(filter.Get(), L"ZNSShot"), S_OK);
    ASSERT_EQ(manager->AddFilter(renderer.Get(), L"Renderer"), S_OK);
    auto connect = [](void* g, IPin* out, IPin* in) {
      return static_cast<IGraphBuilder*>(g)->ConnectDirect(out, in, nullptr);
    };
    Connect(connect, manager.Get(), reader.Get(), splitter.Get());
    Connect(connect, manager.Get(), splitter.Get(), filter.Get());  // the splitter's pin comes with the file
    Connect(connect, manager.Get(), filter.Get(), renderer.Get());
    AM_MEDIA_TYPE type = {};
    IPin* filterIn = graph::FindPin(filter.Get(), PINDIR_INPUT);
    ASSERT_EQ(filterIn->ConnectionMediaType(&type), S_OK);
    filterIn->Release();
    EXPECT_FALSE(type.bFixedSizeSamples);  // the case this is about
    // ConnectionMediaType fills in a copy whose format block belongs to the caller.
    FreeMediaType(type);

    ComPtr<IMediaFilter> clockless;
    ASSERT_EQ(manager->QueryInterface(IID_IMediaFilter, clockless.OutVoid()), S_OK);
    clockless->SetSyncSource(nullptr);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // Waits at the renderer itself, so all samples have gone through ZNSShot before the graph is
    // stopped.
    ASSERT_TRUE(renderer->WaitForEndOfStream(kWaitMs));
    EXPECT_EQ(control->Stop(), S_OK);

    std::vector<graph::StreamRecord> samples;
    for (const graph::StreamRecord& record : renderer->Records()) {
      // Other kinds of record are left out, so that index i below is also the frame number.
      if (record.kind == graph::StreamRecord::Kind::Sample) samples.push_back(record);
    }
    ASSERT_EQ(samples.size(), size_t{kAviFrames});
    for (LONG i = 0; i < kAviFrames; ++i) {
      SCOPED_TRACE(i);
      // 64 * 32 * 2 = 4096 bytes, the full frame, although the type does not fix a sample size.
      EXPECT_EQ(samples[i].length, kWidth * kHeight * 2);
      const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, i);
      // The record may hold just the beginning of a sample, so the expected frame is cut to the
      // same length.
      EXPECT_EQ(samples[i].firstBytes,
                std::vector<BYTE>(frame.begin(), frame.begin() + samples[i].firstBytes.size()));
    }
    for (IBaseFilter* added : {reader.Get(), splitter.Get(), filter.Get()}) manager->RemoveFilter(added);
    // Kept out of the loop because its pointer is a NullRenderer*, which does not fit the loop's
    // list of IBaseFilter*.
    manager->RemoveFilter(renderer.Get());
    std::filesystem::remove(path);
  }
  // The block above has ended, so its ComPtrs were released while COM was still initialised.
  CoUninitialize();
}
#endif

#ifdef _WIN32
const bool kGraphs[] = {false, true};
#else
const bool kGraphs[] = {false};  // the system's filter graph manager is Windows only
#endif
INSTANTIATE_TEST_SUITE_P(Graphs, GraphTest, ::testing::ValuesIn(kGraphs),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Gives each instance a readable suffix in place of the index 0 or 1.
                           return info.param ? "SystemGraph" : "OurGraph";
                         });

}  // namespace
}  // namespace znsshot::test
