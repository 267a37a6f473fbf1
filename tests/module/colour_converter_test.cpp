// colour_converter_test.cpp: the module's colour converter between the push source and a recording
// renderer, in our graph runner and, on Windows, in the system's filter graph manager: each format
// converted as the reference does, refused types, reconnection, seeking through it, state changes,
// short samples and the final release of every object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "converter_frames.h"
#include "host/graph/decoded_type.h"
#include "host/graph/find_pin.h"
#include "host/graph/frame_hold_filter.h"
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/graph/push_source.h"
#include "module/colour_converter.h"
#include "pixel/pixel_variants.h"
#include "pixel/yuy2_colour.h"
#include "platform/extra_guids.h"
#include "znsshot/znsshot_interfaces.h"
#ifdef _WIN32
#include "platform/guid_text.h"
#include "registrar.h"
#include "support/temp_registry.h"
#endif

namespace znsshot::test {
namespace {

// Puts the colour converter between a source of generated frames and a renderer that records what
// reaches it, then compares the recorded bytes and times with a conversion worked out here. The
// tests drive the filters through the Graph interface, so the same bodies run in each kind of
// graph listed in kGraphs. SetUp adds the converter and the renderer, ConnectSource adds a source
// and links the three, and the test then runs, waits and checks. TearDown takes the graph apart
// first and only then counts references, so a leaked one shows up as a failure.
constexpr DWORD kWaitMs = 10000;
constexpr REFERENCE_TIME kFrame = ConverterFrames::kFrameDuration;

// The graph the filters run in: connection, state, seeking and completion.
class Graph {
 public:
  virtual ~Graph() = default;
  virtual HRESULT Add(IBaseFilter* filter, const wchar_t* name) = 0;
  virtual HRESULT Remove(IBaseFilter* filter) = 0;
  virtual HRESULT ConnectDirect(IPin* out, IPin* in) = 0;
  virtual HRESULT Disconnect(IPin* out, IPin* in) = 0;
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT State(FILTER_STATE* state) = 0;
  virtual bool WaitForCompletion() = 0;
  virtual HRESULT SetPositions(LONGLONG start, LONGLONG stop) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
};

class OurGraph : public Graph {
 public:
  OurGraph() { EXPECT_EQ(graph::GraphRunner::Create(m_runner.Out()), S_OK); }
  HRESULT Add(IBaseFilter* filter, const wchar_t* name) override { return m_runner->AddFilter(filter, name); }
  HRESULT Remove(IBaseFilter* filter) override { return m_runner->RemoveFilter(filter); }
  HRESULT ConnectDirect(IPin* out, IPin* in) override { return m_runner->Connect(out, in); }
  // The runner gets the output pin alone and the input pin goes unused; SystemGraph needs one call
  // for each pin.
  HRESULT Disconnect(IPin* out, IPin*) override { return m_runner->DisconnectBoth(out); }
  HRESULT Run() override { return m_runner->Run(); }
  HRESULT Pause() override { return m_runner->Pause(); }
  HRESULT Stop() override { return m_runner->Stop(); }
  HRESULT State(FILTER_STATE* state) override { return m_runner->GetState(kWaitMs, state); }
  bool WaitForCompletion() override { return m_runner->WaitForCompletion(kWaitMs) == S_OK; }
  HRESULT SetPositions(LONGLONG start, LONGLONG stop) override {
    return m_runner->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                  AM_SEEKING_AbsolutePositioning);
  }
  HRESULT GetDuration(LONGLONG* duration) override { return m_runner->GetDuration(duration); }

 private:
  ComPtr<graph::GraphRunner> m_runner;
};

#ifdef _WIN32
class SystemGraph : public Graph {
 public:
  SystemGraph() {
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               m_graph.OutVoid()),
              S_OK);
    EXPECT_EQ(m_graph->QueryInterface(IID_IMediaControl, m_control.OutVoid()), S_OK);
    EXPECT_EQ(m_graph->QueryInterface(IID_IMediaEvent, m_events.OutVoid()), S_OK);
    EXPECT_EQ(m_graph->QueryInterface(IID_IMediaSeeking, m_seeking.OutVoid()), S_OK);
    ComPtr<IMediaFilter> mediaFilter;
    EXPECT_EQ(m_graph->QueryInterface(IID_IMediaFilter, mediaFilter.OutVoid()), S_OK);
    EXPECT_EQ(mediaFilter->SetSyncSource(nullptr), S_OK);  // as fast as the frames come
  }
  // The destructor body runs before the members are released, so the graph is stopped while its
  // interfaces are still held.
  ~SystemGraph() override { m_control->Stop(); }
  HRESULT Add(IBaseFilter* filter, const wchar_t* name) override { return m_graph->AddFilter(filter, name); }
  HRESULT Remove(IBaseFilter* filter) override { return m_graph->RemoveFilter(filter); }
  HRESULT ConnectDirect(IPin* out, IPin* in) override { return m_graph->ConnectDirect(out, in, nullptr); }
  HRESULT Disconnect(IPin* out, IPin* in) override {
    // The system's Disconnect breaks only the pin it is given, so both ends of the link need a
    // call. If the first fails, its error is returned and the second is not tried.
    const HRESULT hr = m_graph->Disconnect(out);
    return FAILED(hr) ? hr : m_graph->Disconnect(in);
  }
  // S_FALSE while the filters are still on their way to the state: the completion wait follows.
  HRESULT Run() override {
    const HRESULT hr = m_control->Run();
    return SUCCEEDED(hr) ? S_OK : hr;
  }
  // S_FALSE, a change of state still under way, passes through here unlike in Run. Callers
  // therefore test with SUCCEEDED and let State wait for the change to finish.
  HRESULT Pause() override { return m_control->Pause(); }
  HRESULT Stop() override { return m_control->Stop(); }
  HRESULT State(FILTER_STATE* state) override {
    // Zero is State_Stopped, so that is what the caller gets if GetState fails without writing a
    // value; the result has to be checked before the state.
    OAFilterState value = 0;
    const HRESULT hr = m_control->GetState(kWaitMs, &value);
    *state = static_cast<FILTER_STATE>(value);
    return hr;
  }
  // A completion left from an earlier run must not count: events go by deadline, as Wine's queue
  // may report itself empty at once.
  bool WaitForCompletion() override {
    const DWORD deadline = GetTickCount() + kWaitMs;
    // The signed difference survives the wrap of the tick counter. Starting at 0xFFFFFF00 the
    // deadline wraps to 9744; at tick 0xFFFFFFF0 the difference is 9760 and the loop goes on, at
    // tick 9745 it is -1 and the loop ends.
    while (LONG(deadline - GetTickCount()) > 0) {
      LONG code;
      LONG_PTR param1, param2;
      // Waiting at most 100 ms a turn brings control back to the deadline test; a timeout or a
      // failure just leads to another turn.
      if (m_events->GetEvent(&code, &param1, &param2, 100) != S_OK) continue;
      // The parameters may own memory, so they are freed for each event received, before any
      // return. The code is a plain local number and can still be compared afterwards.
      m_events->FreeEventParams(code, param1, param2);
      if (code == EC_COMPLETE) return true;
      if (code == EC_ERRORABORT || code == EC_USERABORT) return false;
    }
    return false;
  }
  HRESULT SetPositions(LONGLONG start, LONGLONG stop) override {
    return m_seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                   AM_SEEKING_AbsolutePositioning);
  }
  HRESULT GetDuration(LONGLONG* duration) override { return m_seeking->GetDuration(duration); }

 private:
  ComPtr<IGraphBuilder> m_graph;
  ComPtr<IMediaControl> m_control;
  ComPtr<IMediaEvent> m_events;
  ComPtr<IMediaSeeking> m_seeking;
};
#endif

const SourceFormat kRgb24 = {"RGB24 bottom-up", &MEDIASUBTYPE_RGB24, 24, 38, 6};
// The values after the subtype are bits per pixel, width and height. UYVY can have five rows
// because it keeps chroma for each row, whereas the 12-bit formats share chroma between two rows
// and need an even height.
const SourceFormat kFormats[] = {
    kRgb24,
    {"RGB24 top-down", &MEDIASUBTYPE_RGB24, 24, 38, -6},  // rows of 114 bytes, padded to 116
    {"RGB32 bottom-up", &MEDIASUBTYPE_RGB32, 32, 40, 6},
    {"UYVY", &MEDIASUBTYPE_UYVY, 16, 40, 5},
    {"NV12", &MEDIASUBTYPE_NV12, 12, 40, 6},
    {"YV12", &MEDIASUBTYPE_YV12, 12, 40, 6},
    {"I420", &MEDIASUBTYPE_I420, 12, 40, 6},
    {"IYUV", &MEDIASUBTYPE_IYUV, 12, 40, 6},
};

// YUY2 of the second layout's BT.709 limited-range tags as the filter takes it.
void BringToBt601Limited(std::vector<BYTE>* yuy2) {
  const std::optional<Yuy2ColourChange> change = ColourChangeToBt601Limited(0.2126, 0.0722, false);
  ASSERT_TRUE(change);
  // YUY2 stores two pixels in four bytes, so size / 4 is the number of pixel pairs. A failed
  // assertion above returns from this helper only: the frame stays unchanged and the caller
  // carries on.
  ChangeYuy2Colours(yuy2->data(), yuy2->size() / 4, *change);
}

// What the converter must make of a frame, from the formats' published layouts: RGB rows padded to
// four bytes and bottom-up for a positive height; Y, then chroma planes of half width and height.
std::vector<BYTE> ExpectedYuy2(const SourceFormat& format, const std::vector<BYTE>& frame) {
  const size_t w = static_cast<size_t>(format.width), h = static_cast<size_t>(std::abs(format.height));
  std::vector<BYTE> out(w * 2 * h);
  const bool rgb = format.bitCount == 24 || format.bitCount == 32;
  for (size_t y = 0; y < h; ++y) {
    BYTE* row = &out[y * w * 2];
    if (rgb) {
      // Rounds the row up to a multiple of four: 38 pixels of RGB24 give (114 + 3) / 4 * 4 = 116
      // bytes, while 38 of RGB32 give 152 and need no padding.
      const size_t bytes = format.bitCount / 8, stride = (w * bytes + 3) / 4 * 4;
      // The output runs top-down, so with six rows of bottom-up input, output row 0 reads stored
      // row 5 and output row 5 reads stored row 0.
      const size_t stored = format.height > 0 ? h - 1 - y : y;
      std::vector<BYTE> bgr;  // the row as three bytes a pixel
      for (size_t x = 0; x < w; ++x) {
        const BYTE* pixel = &frame[stored * stride + x * bytes];
        // Copying three bytes drops the fourth byte of an RGB32 pixel, so both depths go through
        // the same row function.
        bgr.insert(bgr.end(), pixel, pixel + 3);
      }
      // The first row variant is the reference here. It counts in pixel pairs, so a width of 38 is
      // passed as 19.
      ConvertRGB24ToYUY2RowVariants().front().function(bgr.data(), row, w / 2);
      continue;
    }
    for (size_t pair = 0; pair < w / 2; ++pair) {
      BYTE* out4 = row + pair * 4;
      if (*format.subtype == MEDIASUBTYPE_UYVY) {
        const BYTE* in = &frame[y * w * 2 + pair * 4];
        // UYVY holds U, Y0, V, Y1 and YUY2 holds Y0, U, Y1, V, so swapping the bytes within each
        // half is the whole conversion.
        const BYTE bytes[4] = {in[1], in[0], in[3], in[2]};
        std::copy(bytes, bytes + 4, out4);
        continue;
      }
      const BYTE* luma = &frame[y * w + pair * 2];
      const size_t chroma = w * h;  // where the chroma planes begin
      BYTE u, v;
      if (*format.subtype == MEDIASUBTYPE_NV12) {
        // U and V alternate in one plane whose rows are as long as the luma rows. At 40 x 6 the
        // plane starts at byte 240, so row 3 and pair 2 read U at 240 + 40 + 4 = 284 and V at 285.
        u = frame[chroma + (y / 2) * w + pair * 2];
        v = frame[chroma + (y / 2) * w + pair * 2 + 1];
      } else {
        // Each chroma plane has rows of w / 2 bytes. At 40 x 6, row 3 and pair 2 read byte 240 +
        // 20 + 2 = 262 in the first plane and, 60 bytes further on, byte 322 in the second.
        const BYTE first = frame[chroma + (y / 2) * (w / 2) + pair];
        const BYTE second = frame[chroma + (w / 2) * (h / 2) + (y / 2) * (w / 2) + pair];
        // YV12 stores V before U; I420 and IYUV store U first and are otherwise laid out alike.
        const bool vFirst = *format.subtype == MEDIASUBTYPE_YV12;
        u = vFirst ? second : first;
        v = vFirst ? first : second;
      }
      const BYTE bytes[4] = {luma[0], u, luma[1], v};
      std::copy(bytes, bytes + 4, out4);
    }
  }
  // RGB input has already become YUV in the row function, so the colour change applies only to
  // frames that arrived as YUV.
  if (format.secondLayout && !rgb) BringToBt601Limited(&out);
  return out;
}

// Drops the held reference; the count left after it.
template <typename T>
ULONG ReleaseHeld(ComPtr<T>& held) {
  T* object = held.Get();
  // The extra reference keeps the object alive through Reset, so that the last Release can report
  // the count. With a single holder the count goes 1, 2, 1, 0 and the object is destroyed by that
  // last call. The pointer passed in must not be null.
  object->AddRef();
  held.Reset();
  return object->Release();
}

class ConverterGraphTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Taken before any filter is made, so TearDown can compare against it whatever else the
    // process still holds.
    m_objectsBefore = CBaseObject::ObjectsActive();
#ifdef _WIN32
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    if (GetParam()) m_graph = std::make_unique<SystemGraph>();
#endif
    // Reached with a false parameter, and in builds without the system's graph, where the
    // parameter has no effect.
    if (!m_graph) m_graph = std::make_unique<OurGraph>();
    HRESULT hr = S_OK;
    CUnknown* converter = ZNSColourConverter::CreateInstance(nullptr, &hr);
    ASSERT_EQ(hr, S_OK);
    // A CUnknown object starts with a count of zero, so this query takes the first reference, and
    // m_converter owns the object from here on.
    ASSERT_EQ(converter->NonDelegatingQueryInterface(IID_IBaseFilter, m_converter.OutVoid()), S_OK);
    graph::NullRenderer::Options options;
    options.recordSamples = true;
    CMediaType yuy2;
    yuy2.SetType(&MEDIATYPE_Video);
    yuy2.SetSubtype(&MEDIASUBTYPE_YUY2);
    options.accepted = yuy2;
    // 65536 bytes is far more than the largest picture used here, 64 x 8 at two bytes a pixel or
    // 1024 bytes, so firstBytes holds the whole frame and can be compared in full.
    options.firstBytes = 1 << 16;
    ASSERT_EQ(graph::NullRenderer::Create(std::move(options), m_renderer.Out()), S_OK);
    ASSERT_EQ(m_graph->Add(m_converter.Get(), L"Converter"), S_OK);
    ASSERT_EQ(m_graph->Add(m_renderer.Get(), L"Renderer"), S_OK);
  }

  void TearDown() override {
    // SetUp may have failed before there was a graph. Otherwise streaming has to end before
    // filters are removed.
    if (m_graph) m_graph->Stop();
    const std::initializer_list<IBaseFilter*> filters = {m_source.Get(), m_converter.Get(), m_renderer.Get()};
    for (IBaseFilter* filter : filters) {
      if (filter) m_graph->Remove(filter);
    }
    // The graph goes before the counts are taken, since a reference it still held would look like
    // a leak.
    m_graph.reset();
    // A test that failed early may have no source, and ReleaseHeld needs an object.
    if (m_source) {
      EXPECT_EQ(ReleaseHeld(m_source), 0u) << "the source kept a reference";
    }
    EXPECT_EQ(ReleaseHeld(m_converter), 0u) << "the graph or a pin kept a reference to the converter";
    // The renderer is one of the counted objects too, so it must be let go before the total is
    // compared.
    m_renderer.Reset();
    EXPECT_EQ(CBaseObject::ObjectsActive(), m_objectsBefore) << "an object of ours outlived the graph";
#ifdef _WIN32
    CoUninitialize();
#endif
  }

  // A new source of `format` in the graph, connected through the converter to the renderer.
  HRESULT ConnectSource(const SourceFormat& format, LONG frames, LONG shortFrame = -1) {
    // A test may call this repeatedly. The old source leaves the graph first, while the pointer to
    // it is still held, and the converter and renderer stay for the new one.
    if (m_source) {
      m_graph->Remove(m_source.Get());
      m_source.Reset();
    }
    auto generator = std::make_unique<ConverterFrames>(format, frames, shortFrame);
    // The plain pointer is taken before the move hands ownership to the source. It lets tests ask
    // for the same frames again as input to ExpectedYuy2, and is valid only while that source
    // lives.
    m_frames = generator.get();
    HRESULT hr = graph::PushSource::Create(std::move(generator), m_source.Out());
    if (SUCCEEDED(hr)) hr = m_graph->Add(m_source.Get(), L"Source");
    if (SUCCEEDED(hr)) {
      // The input side is linked first because the size the converter offers on its output comes
      // from its input type. A refused type fails here, the second link is skipped and the error
      // is returned. The temporary ComPtr objects last until the call is over.
      hr = m_graph->ConnectDirect(ComPtr<IPin>(graph::FindPin(m_source.Get(), PINDIR_OUTPUT)).Get(),
                                  ComPtr<IPin>(graph::FindPin(m_converter.Get(), PINDIR_INPUT)).Get());
    }
    if (SUCCEEDED(hr)) {
      hr = m_graph->ConnectDirect(ComPtr<IPin>(graph::FindPin(m_converter.Get(), PINDIR_OUTPUT)).Get(),
                                  ComPtr<IPin>(graph::FindPin(m_renderer.Get(), PINDIR_INPUT)).Get());
    }
    return hr;
  }

  void DisconnectAll() {
    // The graph must be stopped by now. Only the links go; the filters stay in the graph, so
    // ConnectSource can reuse the converter and renderer pins.
    m_graph->Disconnect(ComPtr<IPin>(graph::FindPin(m_source.Get(), PINDIR_OUTPUT)).Get(),
                        ComPtr<IPin>(graph::FindPin(m_converter.Get(), PINDIR_INPUT)).Get());
    m_graph->Disconnect(ComPtr<IPin>(graph::FindPin(m_converter.Get(), PINDIR_OUTPUT)).Get(),
                        ComPtr<IPin>(graph::FindPin(m_renderer.Get(), PINDIR_INPUT)).Get());
  }

  std::vector<graph::StreamRecord> Samples() {
    std::vector<graph::StreamRecord> samples;
    for (graph::StreamRecord& record : m_renderer->Records()) {
      // Records of other kinds are left out, so they do not disturb the counts; the samples keep
      // their order of arrival.
      if (record.kind == graph::StreamRecord::Kind::Sample) samples.push_back(std::move(record));
    }
    return samples;
  }

  // Every sample the renderer got is frame first + i converted, with its times.
  void ExpectConvertedFrames(const SourceFormat& format, LONG first, LONG count,
                             REFERENCE_TIME segmentStart) {
    const std::vector<graph::StreamRecord> samples = Samples();
    // Stops here on a wrong count, as the loop below indexes up to count.
    ASSERT_EQ(samples.size(), static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) {
      SCOPED_TRACE(testing::Message() << "frame " << first + i);
      EXPECT_EQ(samples[i].firstBytes, ExpectedYuy2(format, m_frames->Frame(first + i)));
      // Sample times are relative to the start of the segment. After a seek to frame 20, first is
      // 20 and segmentStart is 20 * kFrame, so the first sample runs from 0 to kFrame.
      EXPECT_EQ(samples[i].start, (first + i) * kFrame - segmentStart);
      EXPECT_EQ(samples[i].stop, (first + i + 1) * kFrame - segmentStart);
    }
  }

  LONG m_objectsBefore = 0;
  std::unique_ptr<Graph> m_graph;
  ComPtr<IBaseFilter> m_converter;
  ComPtr<graph::PushSource> m_source;
  ComPtr<graph::NullRenderer> m_renderer;
  ConverterFrames* m_frames = nullptr;  // owned by the source
};

// Each format in the first video-info layout, then in the second.
std::vector<SourceFormat> InBothLayouts() {
  std::vector<SourceFormat> formats(std::begin(kFormats), std::end(kFormats));
  for (SourceFormat format : kFormats) {
    // The loop variable is a copy, so the shared table keeps the first layout; eight formats
    // become sixteen.
    format.secondLayout = true;
    formats.push_back(format);
  }
  return formats;
}

TEST_P(ConverterGraphTest, ConvertsEachFormatInEitherLayoutAsTheReferenceDoesAndOffersYuy2OfTheSameSize) {
  for (const SourceFormat& format : InBothLayouts()) {
    SCOPED_TRACE(testing::Message() << format.name << (format.secondLayout ? ", VIDEOINFOHEADER2" : ""));
    ASSERT_EQ(ConnectSource(format, 4), S_OK);
    AM_MEDIA_TYPE type = {};
    ASSERT_EQ(ComPtr<IPin>(graph::FindPin(m_converter.Get(), PINDIR_OUTPUT))->ConnectionMediaType(&type),
              S_OK);
    // Must hold before the format block is read as a VIDEOINFOHEADER below.
    ASSERT_TRUE(type.subtype == MEDIASUBTYPE_YUY2 && type.formattype == FORMAT_VideoInfo);
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    EXPECT_EQ(info->bmiHeader.biWidth, format.width);
    // The output height is positive even when the source is top-down: -6 comes out as 6.
    EXPECT_EQ(info->bmiHeader.biHeight, std::abs(format.height));
    EXPECT_EQ(info->AvgTimePerFrame, kFrame);
    FreeMediaType(type);
    // The renderer serves all the formats in turn, so the samples of the previous one are cleared
    // before the count is checked.
    m_renderer->ClearRecords();
    ASSERT_EQ(m_graph->Run(), S_OK);
    ASSERT_TRUE(m_graph->WaitForCompletion());
    ASSERT_EQ(m_graph->Stop(), S_OK);
    ExpectConvertedFrames(format, 0, 4, 0);
    DisconnectAll();
  }
}

TEST_P(ConverterGraphTest, RefusesTypesItCannotConvert) {
  // Each entry breaks one condition: a subtype that is not converted, a width that leaves a pixel
  // without a partner for its chroma, an odd row count where chroma covers two rows, or a bit
  // depth that contradicts the subtype.
  const SourceFormat refused[] = {
      {"YUY2", &MEDIASUBTYPE_YUY2, 16, 40, 6},
      {"RGB555", &MEDIASUBTYPE_RGB555, 16, 40, 6},
      {"odd width", &MEDIASUBTYPE_RGB24, 24, 39, 6},
      {"odd height of NV12", &MEDIASUBTYPE_NV12, 12, 40, 5},
      {"RGB24 with a 32-bit header", &MEDIASUBTYPE_RGB24, 32, 40, 6},
  };
  for (const SourceFormat& format : refused) {
    SCOPED_TRACE(format.name);
    EXPECT_TRUE(FAILED(ConnectSource(format, 1)));
    ComPtr<IPin> peer;
    // A refusal must also leave the input pin free, or the next source in the loop would fail for
    // the wrong reason.
    EXPECT_EQ(ComPtr<IPin>(graph::FindPin(m_converter.Get(), PINDIR_INPUT))->ConnectedTo(peer.Out()),
              VFW_E_NOT_CONNECTED);
  }
}

TEST_P(ConverterGraphTest, FollowsANewSourceOfAnotherFormatAndSizeAfterReconnection) {
  ASSERT_EQ(ConnectSource(kRgb24, 2), S_OK);
  ASSERT_EQ(m_graph->Run(), S_OK);
  ASSERT_TRUE(m_graph->WaitForCompletion());
  ASSERT_EQ(m_graph->Stop(), S_OK);
  DisconnectAll();
  // The output picture grows from 38 * 2 * 6 = 456 bytes to 64 * 2 * 8 = 1024, so sizes kept from
  // the first connection would be too small.
  const SourceFormat nv12 = {"NV12", &MEDIASUBTYPE_NV12, 12, 64, 8};
  ASSERT_EQ(ConnectSource(nv12, 3), S_OK);
  m_renderer->ClearRecords();
  ASSERT_EQ(m_graph->Run(), S_OK);
  ASSERT_TRUE(m_graph->WaitForCompletion());
  ASSERT_EQ(m_graph->Stop(), S_OK);
  ExpectConvertedFrames(nv12, 0, 3, 0);
}

TEST_P(ConverterGraphTest, SeeksAndDurationReachTheSourceThroughIt) {
  ASSERT_EQ(ConnectSource(kRgb24, 40), S_OK);
  LONGLONG duration = 0;
  ASSERT_EQ(m_graph->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 40 * kFrame);
  // The stop position is exclusive: from 20 * kFrame to 30 * kFrame the renderer gets the ten
  // frames 20 to 29.
  ASSERT_EQ(m_graph->SetPositions(20 * kFrame, 30 * kFrame), S_OK);
  ASSERT_EQ(m_graph->Run(), S_OK);
  ASSERT_TRUE(m_graph->WaitForCompletion());
  ASSERT_EQ(m_graph->Stop(), S_OK);
  ExpectConvertedFrames(kRgb24, 20, 10, 20 * kFrame);
}

TEST_P(ConverterGraphTest, PausesRunsAndStopsAgainAndAgain) {
  ASSERT_EQ(ConnectSource(kRgb24, 3), S_OK);
  // Starts as a state that neither check expects, so a State call that wrote nothing could not
  // pass.
  FILTER_STATE state = State_Running;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    m_renderer->ClearRecords();
    // The round before ran to the end, so the source has to go back to the start to deliver its
    // three frames again.
    ASSERT_EQ(m_graph->SetPositions(0, 3 * kFrame), S_OK);
    ASSERT_TRUE(SUCCEEDED(m_graph->Pause()));
    // Waits for the pause to be complete, so Run starts from a settled state.
    ASSERT_EQ(m_graph->State(&state), S_OK);
    EXPECT_EQ(state, State_Paused);
    ASSERT_EQ(m_graph->Run(), S_OK);
    ASSERT_TRUE(m_graph->WaitForCompletion());
    ASSERT_EQ(m_graph->Stop(), S_OK);
    ASSERT_EQ(m_graph->State(&state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    ExpectConvertedFrames(kRgb24, 0, 3, 0);
  }
}

TEST_P(ConverterGraphTest, DropsASampleShorterThanItsFrameAndGoesOn) {
  // The last argument is the index of the short frame, so frames 0 and 2 must arrive and
  // completion must still follow.
  ASSERT_EQ(ConnectSource(kRgb24, 3, 1), S_OK);
  ASSERT_EQ(m_graph->Run(), S_OK);
  ASSERT_TRUE(m_graph->WaitForCompletion());
  const std::vector<graph::StreamRecord> samples = Samples();
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].firstBytes, ExpectedYuy2(kRgb24, m_frames->Frame(0)));
  EXPECT_EQ(samples[1].firstBytes, ExpectedYuy2(kRgb24, m_frames->Frame(2)));
}

// The host's frame hold between a decoder's VIDEOINFOHEADER2 and a peer that reads only the first
// layout, as the snapshot filter does: the same picture goes on in a VIDEOINFOHEADER, its BT.709
// colours brought to BT.601 once, straight from a YUY2 source and after the converter.
TEST_P(ConverterGraphTest, TheFrameHoldTakesTheSecondLayoutAndGivesTheFirst) {
  ComPtr<graph::FrameHoldFilter> hold;
  ASSERT_EQ(graph::FrameHoldFilter::Create(hold.Out()), S_OK);
  ASSERT_EQ(m_graph->Add(hold.Get(), L"Frame Hold"), S_OK);
  const SourceFormat yuy2 = {"YUY2", &MEDIASUBTYPE_YUY2, 16, 40, 6, true};
  const SourceFormat nv12 = {"NV12", &MEDIASUBTYPE_NV12, 12, 40, 6, true};
  for (const SourceFormat& format : {yuy2, nv12}) {
    SCOPED_TRACE(format.name);
    // Comparing addresses is enough, as the entries above point at the same GUID objects.
    const bool converted = format.subtype != &MEDIASUBTYPE_YUY2;
    auto generator = std::make_unique<ConverterFrames>(format, 3);
    m_frames = generator.get();
    if (m_source) m_graph->Remove(m_source.Get());
    m_source.Reset();
    ASSERT_EQ(graph::PushSource::Create(std::move(generator), m_source.Out()), S_OK);
    ASSERT_EQ(m_graph->Add(m_source.Get(), L"Source"), S_OK);
    std::vector<IBaseFilter*> chain = {m_source.Get()};
    if (converted) chain.push_back(m_converter.Get());
    // The chain is source, hold, renderer for YUY2, with the converter after the source for NV12.
    // Linking goes downstream, so each filter knows its input type before its output is connected.
    chain.insert(chain.end(), {hold.Get(), m_renderer.Get()});
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      ASSERT_EQ(m_graph->ConnectDirect(ComPtr<IPin>(graph::FindPin(chain[i], PINDIR_OUTPUT)).Get(),
                                       ComPtr<IPin>(graph::FindPin(chain[i + 1], PINDIR_INPUT)).Get()),
                S_OK)
          << "link " << i;
    }
    AM_MEDIA_TYPE type = {};
    ASSERT_EQ(ComPtr<IPin>(graph::FindPin(m_renderer.Get(), PINDIR_INPUT))->ConnectionMediaType(&type), S_OK);
    EXPECT_TRUE(type.formattype == FORMAT_VideoInfo && type.cbFormat == sizeof(VIDEOINFOHEADER));
    // The expectation above does not end the test, so the size is checked again before the block
    // is read.
    if (type.cbFormat >= sizeof(VIDEOINFOHEADER)) {
      const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
      EXPECT_EQ(info->bmiHeader.biWidth, 40);
      EXPECT_EQ(info->bmiHeader.biHeight, 6);
      EXPECT_EQ(info->bmiHeader.biSizeImage, 40u * 2 * 6);
      EXPECT_EQ(info->AvgTimePerFrame, kFrame);
    }
    FreeMediaType(type);
    // The facts are the decoder's own type's, from before the converter where it is there.
    const std::optional<graph::VideoTypeFacts> decoded = graph::ReadDecodedTypeFacts(
        ComPtr<IPin>(graph::FindPin(hold.Get(), PINDIR_INPUT)).Get(), CLSID_ZNSColourConverter);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->video.pixelFormat, format.name);
    // 6 * 16 / 9 is 10.67, which rounds to 11; the stored width is still 40.
    EXPECT_EQ(decoded->video.displayWidth, 11);  // 16:9 at 6 rows
    EXPECT_EQ(decoded->video.fieldOrder, "interlaced, top field first");
    EXPECT_EQ(decoded->video.matrix, "BT.709");
    m_renderer->ClearRecords();
    ASSERT_EQ(m_graph->Run(), S_OK);
    ASSERT_TRUE(m_graph->WaitForCompletion());
    ASSERT_EQ(m_graph->Stop(), S_OK);
    const std::vector<graph::StreamRecord> samples = Samples();
    ASSERT_EQ(samples.size(), 3u);
    for (LONG i = 0; i < 3; ++i) {
      std::vector<BYTE> expected = m_frames->Frame(i);
      // ExpectedYuy2 already applies the colour change for the second layout, so only the direct
      // YUY2 path applies it here. Doing both would shift the colours twice.
      if (converted) {
        expected = ExpectedYuy2(format, expected);
      } else {
        BringToBt601Limited(&expected);
      }
      EXPECT_EQ(samples[i].firstBytes, expected) << "frame " << i;
    }
    // Frees the pins of the hold and the renderer, which the next format links again in a
    // different chain.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      m_graph->Disconnect(ComPtr<IPin>(graph::FindPin(chain[i], PINDIR_OUTPUT)).Get(),
                          ComPtr<IPin>(graph::FindPin(chain[i + 1], PINDIR_INPUT)).Get());
    }
  }
  // TearDown knows nothing of this filter, so it is removed here; the local pointer is then
  // released before TearDown counts the objects.
  m_graph->Remove(hold.Get());
}

#ifdef _WIN32
// Registered by regsvr32, the converter is what the system's graph builder finds between a source
// of RGB and ZNSShot, and nothing comes between a YUY2 source and ZNSShot.
TEST(ConverterRegistrationTest, TheSystemsGraphBuilderPutsItInOnlyWhereTheFilterNeedsIt) {
  RegistrationTurn turn{kModuleRegistrationTurn};
  TempRegistry registry;
  // Each class has two places to clean up, its own CLSID key and its Instance entry under the
  // filter category. They are noted before registration, so a test that stops halfway is covered
  // too.
  for (const GUID* registered : {&CLSID_ZNSShot, &CLSID_SShotPropertyPage, &CLSID_ZNSColourConverter}) {
    registry.forgetOnExit(HKEY_CLASSES_ROOT, "CLSID\\" + PlatformGuidToString(*registered));
    registry.forgetOnExit(HKEY_CLASSES_ROOT, "CLSID\\" + PlatformGuidToString(CLSID_LegacyAmFilterCategory) +
                                                 "\\Instance\\" + PlatformGuidToString(*registered));
  }
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  ASSERT_EQ(RunRegistrar(false), 0);
  const struct {
    SourceFormat format;
    // The name of the filter feeding ZNSShot: the registered name if the builder added one, or the
    // name given to AddFilter below if the source is linked directly.
    const wchar_t* upstreamOfFilter;
  } cases[] = {{kRgb24, L"Zenfor YUY2 Colour Converter"},
               {{"YUY2", &MEDIASUBTYPE_YUY2, 16, 40, 6}, L"Source"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format.name);
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               graph.OutVoid()),
              S_OK);
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(
        CoCreateInstance(CLSID_ZNSShot, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.OutVoid()),
        S_OK);
    ComPtr<graph::PushSource> source;
    ASSERT_EQ(graph::PushSource::Create(std::make_unique<ConverterFrames>(c.format, 2), source.Out()), S_OK);
    ASSERT_EQ(graph->AddFilter(source.Get(), L"Source"), S_OK);
    ASSERT_EQ(graph->AddFilter(filter.Get(), L"ZNSShot"), S_OK);
    ComPtr<IPin> input = ComPtr<IPin>(graph::FindPin(filter.Get(), PINDIR_INPUT));
    // Connect, unlike ConnectDirect, may insert registered filters to join the two pins, and that
    // choice is what is tested. The graph is never run.
    ASSERT_EQ(graph->Connect(ComPtr<IPin>(graph::FindPin(source.Get(), PINDIR_OUTPUT)).Get(), input.Get()),
              S_OK);
    ComPtr<IPin> upstream;
    PIN_INFO pin = {};
    FILTER_INFO info = {};
    ASSERT_EQ(input->ConnectedTo(upstream.Out()), S_OK);
    ASSERT_EQ(upstream->QueryPinInfo(&pin), S_OK);
    ASSERT_EQ(pin.pFilter->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(std::wstring(info.achName), c.upstreamOfFilter);
    // QueryFilterInfo and QueryPinInfo hand out references to the graph and the filter, which the
    // caller must release.
    if (info.pGraph) info.pGraph->Release();
    pin.pFilter->Release();
  }
  // An expectation rather than an assertion, so COM is still closed below if unregistering fails.
  EXPECT_EQ(RunRegistrar(true), 0);
  CoUninitialize();
}

const bool kGraphs[] = {false, true};
#else
const bool kGraphs[] = {false};  // the system's filter graph manager is Windows only
#endif
INSTANTIATE_TEST_SUITE_P(Graphs, ConverterGraphTest, testing::ValuesIn(kGraphs),
                         [](const testing::TestParamInfo<bool>& info) {
                           // Gives the test names a readable ending, such as SystemGraph, in place
                           // of an index.
                           return info.param ? "SystemGraph" : "OurGraph";
                         });

}  // namespace
}  // namespace znsshot::test
