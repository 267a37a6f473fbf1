// wine_graph_test.cpp: our source, transform and renderer inside the system's own filter graph manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host/graph/find_pin.h"
#include "host/graph/null_renderer.h"
#include "host/graph/push_source.h"
#include "support/avi_writer.h"
#include "support/counting_frame_generator.h"
#include "support/pass_through_filter.h"

namespace znsshot::test {
namespace {

using graph::NullRenderer;
using graph::PushSource;
using graph::StreamRecord;

// Not in mingw-w64's uuids.h.
constexpr CLSID kClsidNullRenderer = {
    0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

// Tests name frames by number, 0 to 59, and turn a number into a stream time by multiplying it by
// kFrame, in units of 100 nanoseconds.
constexpr LONG kFrames = 60;
constexpr REFERENCE_TIME kFrame = CountingFrameGenerator::kFrameDuration;
constexpr CountingFrameGenerator::Size kSize = {64, 32};
// An upper limit for waits that normally end much sooner, so a stream that hangs fails the test
// and does not block the run.
constexpr DWORD kWaitMs = 10000;

// Takes the pointer by reference and clears it, so a second call does nothing. Null is accepted
// because a test fills just the members it needs, and TearDown passes the others as they are.
template <typename T>
void Release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// The end is left out: Range(20, 50) gives the 30 values 20 to 49, which is how a seek's start and
// stop positions select frames. If end is not above first, the result is empty.
std::vector<LONGLONG> Range(LONGLONG first, LONGLONG end) {
  std::vector<LONGLONG> values;
  for (LONGLONG value = first; value < end; ++value) values.push_back(value);
  return values;
}

// Holds the chain source, m_filter, renderer. A test adds a source and one renderer, connects
// m_sourceOut to m_filterIn and m_filterOut to m_rendererIn, runs the graph and waits for
// completion. What passed is then read from the transform, which notes the media start of the
// samples and the segments it saw. TearDown also tests: it checks that no reference or object is
// left over.
class WineGraphTest : public testing::Test {
 protected:
  void SetUp() override {
    // Taken before the fixture makes any object, so TearDown compares with this count and does not
    // rely on it being zero.
    m_objectsBefore = CBaseObject::ObjectsActive();
    // S_FALSE, COM already initialized on this thread, is a success too and also needs its own
    // CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&m_graph)),
              S_OK);
    // Control, events and seeking are further interfaces of the same graph object, each with a
    // reference of its own. They must be given back before the last Release of m_graph can return
    // 0.
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control)), S_OK);
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_events)), S_OK);
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_seeking)), S_OK);
    // This reference stays with the fixture beside the one the graph takes in AddFilter, so the
    // filter outlives the graph and can still be checked in TearDown.
    ASSERT_EQ(PassThroughFilter::Create(&m_filter), S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_filter, L"PassThrough"), S_OK);
    m_filterIn = graph::FindPin(m_filter, PINDIR_INPUT);
    m_filterOut = graph::FindPin(m_filter, PINDIR_OUTPUT);
  }

  void TearDown() override {
    // Streaming has to end before the pins and filters it uses are let go.
    if (m_control != nullptr) m_control->Stop();
    // In the base classes a reference to a pin counts on its filter, so a pin still held here
    // would keep the filter counts below from reaching 0.
    for (IPin** pin : {&m_filterIn, &m_filterOut, &m_sourceOut, &m_rendererIn}) Release(*pin);
    Release(m_seeking);
    Release(m_events);
    Release(m_control);
    // Releasing the graph removes every filter: afterwards ours hold nothing of it.
    if (m_graph != nullptr) {
      EXPECT_EQ(m_graph->Release(), 0u);
    }
    if (m_source != nullptr) {
      EXPECT_EQ(m_source->Release(), 0u);
    }
    EXPECT_EQ(m_filter->Release(), 0u);
    if (m_ourRenderer != nullptr) {
      EXPECT_EQ(m_ourRenderer->Release(), 0u);
    }
    Release(m_wineRenderer);
    // Compared after the last Release, since an object leaves the count when it is destroyed. This
    // also finds leaked objects that no member points to, such as a sample or an enumerator.
    EXPECT_EQ(CBaseObject::ObjectsActive(), m_objectsBefore);
    // Comes last because COM must stay initialized until the interfaces obtained through it have
    // been released.
    CoUninitialize();
  }

  // Makes a source of the given number of frames, all of one size, and leaves its output pin in
  // m_sourceOut for the test to connect.
  void AddSource(LONG frames) {
    auto generator =
        std::make_unique<CountingFrameGenerator>(std::vector<CountingFrameGenerator::Size>{kSize}, frames);
    // Read before the move, which empties the unique_ptr. The source owns the generator from then
    // on, and this pointer is just borrowed.
    m_generator = generator.get();
    ASSERT_EQ(PushSource::Create(std::move(generator), &m_source), S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_source, L"Source"), S_OK);
    m_sourceOut = graph::FindPin(m_source, PINDIR_OUTPUT);
  }

  // Fills m_rendererIn, as AddOurRenderer does, so a test calls one of the two and can connect the
  // same way with either.
  void AddWineRenderer() {
    ASSERT_EQ(CoCreateInstance(kClsidNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&m_wineRenderer)),
              S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_wineRenderer, L"Null Renderer"), S_OK);
    m_rendererIn = graph::FindPin(m_wineRenderer, PINDIR_INPUT);
  }

  void AddOurRenderer() {
    NullRenderer::Options options;
    // Without recording there would be nothing to compare: the splitter test reads frame numbers,
    // lengths and times from these records.
    options.recordSamples = true;
    ASSERT_EQ(NullRenderer::Create(std::move(options), &m_ourRenderer), S_OK);
    ASSERT_EQ(m_graph->AddFilter(m_ourRenderer, L"Our Renderer"), S_OK);
    m_rendererIn = graph::FindPin(m_ourRenderer, PINDIR_INPUT);
  }

  // Renderers present as fast as they can without a clock.
  void RunWithoutClock() {
    // The explicit null keeps the graph from choosing a default clock when it starts. It is set
    // before Run because a clock cannot be changed while the graph is running.
    IMediaFilter* mediaFilter = nullptr;
    ASSERT_EQ(m_graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&mediaFilter)), S_OK);
    EXPECT_EQ(mediaFilter->SetSyncSource(nullptr), S_OK);
    mediaFilter->Release();
    // Run may return S_FALSE while filters are still changing state, so any success code is
    // accepted; WaitForComplete does the real waiting.
    ASSERT_TRUE(SUCCEEDED(m_control->Run()));
  }

  // Events already queued (a completion from an earlier run) must not be taken for a new one.
  void DrainEvents() {
    LONG code;
    LONG_PTR param1, param2;
    // With a timeout of 0 GetEvent returns at once when the queue is empty, which ends the loop.
    // The parameters may own strings or references, so they are freed for events that are thrown
    // away too.
    while (m_events->GetEvent(&code, &param1, &param2, 0) == S_OK)
      m_events->FreeEventParams(code, param1, param2);
  }

  // Wine's GetEvent can give up at once (E_ABORT) with its queue empty, right after handing out an
  // event, so the wait is by deadline rather than by one call's timeout.
  bool WaitForComplete() {
    LONG code;
    LONG_PTR param1, param2;
    const DWORD deadline = GetTickCount() + kWaitMs;
    // The signed difference stays right when the tick count wraps: with a deadline of 5 and a
    // count of 0xFFFFFFFB, the subtraction gives 10 milliseconds left. Comparing the two values
    // directly would end the wait at once.
    while (LONG(deadline - GetTickCount()) > 0) {
      // Waits in slices of 100 milliseconds. A failed call means no event yet, and the deadline
      // alone decides when to give up.
      if (m_events->GetEvent(&code, &param1, &param2, 100) != S_OK) continue;
      m_events->FreeEventParams(code, param1, param2);
      if (code == EC_COMPLETE) return true;
      // An abort ends the wait at once, since no completion is expected after it. Other events are
      // freed and passed over.
      if (code == EC_ERRORABORT || code == EC_USERABORT) return false;
    }
    return false;
  }

  LONG m_objectsBefore = 0;
  IGraphBuilder* m_graph = nullptr;
  IMediaControl* m_control = nullptr;
  IMediaEvent* m_events = nullptr;
  IMediaSeeking* m_seeking = nullptr;
  // Valid as long as m_source lives. It stays null in a test that builds its source without
  // AddSource.
  CountingFrameGenerator* m_generator = nullptr;  // the source's
  PushSource* m_source = nullptr;
  PassThroughFilter* m_filter = nullptr;
  IBaseFilter* m_wineRenderer = nullptr;
  NullRenderer* m_ourRenderer = nullptr;
  IPin* m_sourceOut = nullptr;
  IPin* m_filterIn = nullptr;
  IPin* m_filterOut = nullptr;
  IPin* m_rendererIn = nullptr;
};

// true: IGraphBuilder::Connect (intelligent connect); false: ConnectDirect.
class WineGraphConnectTest : public WineGraphTest, public testing::WithParamInterface<bool> {};

// Both ways of connecting must give the same stream, so the checks after the connection are
// shared.
TEST_P(WineGraphConnectTest, RunsToCompletion) {
  AddSource(kFrames);
  AddWineRenderer();
  if (GetParam()) {
    ASSERT_EQ(m_graph->Connect(m_sourceOut, m_filterIn), S_OK);
    ASSERT_EQ(m_graph->Connect(m_filterOut, m_rendererIn), S_OK);
  } else {
    ASSERT_EQ(m_graph->ConnectDirect(m_sourceOut, m_filterIn, nullptr), S_OK);
    ASSERT_EQ(m_graph->ConnectDirect(m_filterOut, m_rendererIn, nullptr), S_OK);
  }
  RunWithoutClock();
  ASSERT_TRUE(WaitForComplete());
  // Comparing the whole list checks number, order and completeness together: a lost, repeated or
  // swapped frame makes it differ from 0 to 59.
  EXPECT_EQ(m_filter->MediaStarts(), Range(0, kFrames));
  // A run without a seek has a single segment; a second one would mean the stream had been
  // restarted.
  ASSERT_EQ(m_filter->Segments().size(), 1u);
  EXPECT_EQ(m_filter->Segments()[0].start, 0);
  EXPECT_EQ(m_control->Stop(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Connection, WineGraphConnectTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           // Gives the two cases readable names in the test output in place of an
                           // index.
                           return info.param ? "Connect" : "ConnectDirect";
                         });

// A source that cannot start (its seek fails, as a damaged file's does) in the system's graph: the
// change may finish after Run returns, so the failure shows in Run or in GetState; Stop then leaves
// every filter stopped, whatever it returns, and TearDown finds every reference and object back.
TEST_F(WineGraphTest, AStartThatFailsIsReportedAndStopLeavesEveryFilterStopped) {
  AddSource(kFrames);
  AddWineRenderer();
  ASSERT_EQ(m_graph->ConnectDirect(m_sourceOut, m_filterIn, nullptr), S_OK);
  ASSERT_EQ(m_graph->ConnectDirect(m_filterOut, m_rendererIn, nullptr), S_OK);
  // Set after the connections are made, so the failure falls in the start and not in connecting.
  m_generator->FailSeeks(E_INVALIDARG);
  HRESULT hr = m_control->Run();
  // S_FALSE says the change of state is still under way. GetState then waits for it and returns
  // its outcome, which replaces the result of Run.
  if (hr == S_FALSE) {
    OAFilterState state = State_Stopped;
    hr = m_control->GetState(kWaitMs, &state);
  }
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  // Stopping a graph that counts as running pauses it first, which the source refuses again.
  m_control->Stop();
  for (IBaseFilter* filter : std::initializer_list<IBaseFilter*>{m_source, m_filter, m_wineRenderer}) {
    // Starts as the opposite of what is expected, so a GetState that writes nothing fails the
    // test.
    FILTER_STATE state = State_Running;
    // With a timeout of 0, S_OK also means that no change of state is still pending in the filter.
    EXPECT_EQ(filter->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
  }
}

TEST_F(WineGraphTest, RunsAgainstTheGraphsClock) {
  constexpr LONG kShort = 6;  // a fifth of a second in real time
  AddSource(kShort);
  AddWineRenderer();
  ASSERT_EQ(m_graph->ConnectDirect(m_sourceOut, m_filterIn, nullptr), S_OK);
  ASSERT_EQ(m_graph->ConnectDirect(m_filterOut, m_rendererIn, nullptr), S_OK);
  // Run is called directly, not through RunWithoutClock, so the graph is free to use its clock.
  // The short stream keeps the test quick.
  ASSERT_TRUE(SUCCEEDED(m_control->Run()));
  ASSERT_TRUE(WaitForComplete());
  EXPECT_EQ(m_filter->MediaStarts(), Range(0, kShort));
}

TEST_F(WineGraphTest, SeekingThroughTheGraphReachesTheSource) {
  AddSource(kFrames);
  AddWineRenderer();
  ASSERT_EQ(m_graph->ConnectDirect(m_sourceOut, m_filterIn, nullptr), S_OK);
  ASSERT_EQ(m_graph->ConnectDirect(m_filterOut, m_rendererIn, nullptr), S_OK);
  LONGLONG duration = 0;
  ASSERT_EQ(m_seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, kFrames * kFrame);

  // Stopped: the next run starts where the seek put it.
  LONGLONG current = 20 * kFrame;
  // The stop position is the end of the last wanted frame: 20 to 50 lets through frames 20 to 49.
  LONGLONG stop = 50 * kFrame;
  ASSERT_EQ(m_seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop,
                                    AM_SEEKING_AbsolutePositioning),
            S_OK);
  RunWithoutClock();
  ASSERT_TRUE(WaitForComplete());
  EXPECT_EQ(m_filter->MediaStarts(), Range(20, 50));
  // The last segment is the one that belongs to the seek; the test leaves open whether others came
  // before it.
  ASSERT_FALSE(m_filter->Segments().empty());
  EXPECT_EQ(m_filter->Segments().back().start, 20 * kFrame);
  EXPECT_EQ(m_filter->Segments().back().stop, 50 * kFrame);

  // Running: the stream is flushed and starts again at the new position.
  m_filter->ClearSeen();
  // Clearing the transform's notes and the event queue must come before the seek. Done later, it
  // could throw away frames or the completion of the new pass.
  DrainEvents();
  current = 40 * kFrame;
  stop = kFrames * kFrame;
  ASSERT_EQ(m_seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop,
                                    AM_SEEKING_AbsolutePositioning),
            S_OK);
  // No second Run is needed: the graph is still in the running state after EC_COMPLETE, and the
  // seek alone makes the source deliver frames 40 to 59.
  ASSERT_TRUE(WaitForComplete());
  EXPECT_EQ(m_filter->MediaStarts(), Range(40, kFrames));
  ASSERT_FALSE(m_filter->Segments().empty());
  EXPECT_EQ(m_filter->Segments().back().start, 40 * kFrame);
}

TEST_F(WineGraphTest, PositionInSecondsReachesTheSourceThroughTheGraphAndThroughOurPin) {
  AddSource(kFrames);
  AddWineRenderer();
  ASSERT_EQ(m_graph->ConnectDirect(m_sourceOut, m_filterIn, nullptr), S_OK);
  ASSERT_EQ(m_graph->ConnectDirect(m_filterOut, m_rendererIn, nullptr), S_OK);
  // IMediaPosition counts in seconds as a double, and a second has 10,000,000 units of 100
  // nanoseconds.
  const REFTIME frameSeconds = kFrame / 10000000.0;

  IMediaPosition* pinPosition = nullptr;
  // The transform has no length of its own, so the right duration from its output pin shows that
  // the question travelled upstream to the source.
  ASSERT_EQ(m_filterOut->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&pinPosition)), S_OK);
  REFTIME seconds = 0;
  EXPECT_EQ(pinPosition->get_Duration(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, kFrames * frameSeconds);
  pinPosition->Release();

  // The graph's own IMediaPosition, which the graph carries to its filters.
  IMediaPosition* position = nullptr;
  ASSERT_EQ(m_graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)), S_OK);
  EXPECT_EQ(position->get_Duration(&seconds), S_OK);
  // The graph's answer may differ by a microsecond, while the pin's answer above must match to
  // within double rounding.
  EXPECT_NEAR(seconds, kFrames * frameSeconds, 1e-6);
  EXPECT_EQ(position->put_StopTime(50 * frameSeconds), S_OK);
  EXPECT_EQ(position->put_CurrentPosition(20 * frameSeconds), S_OK);
  RunWithoutClock();
  ASSERT_TRUE(WaitForComplete());
  EXPECT_EQ(m_filter->MediaStarts(), Range(20, 50));
  ASSERT_FALSE(m_filter->Segments().empty());
  // Exact comparison: 20 and 50 frames, given in seconds, must come back as whole multiples of
  // kFrame and not one unit off.
  EXPECT_EQ(m_filter->Segments().back().start, 20 * kFrame);
  EXPECT_EQ(m_filter->Segments().back().stop, 50 * kFrame);
  // This is a reference to the graph itself, so it must be gone before TearDown expects the
  // graph's count to reach 0.
  position->Release();
}

TEST_F(WineGraphTest, SeekingTheGraphInTheMiddleOfTheStreamRestartsTheSource) {
  auto generator =
      std::make_unique<CountingFrameGenerator>(std::vector<CountingFrameGenerator::Size>{kSize}, kFrames);
  CountingFrameGenerator* gate = generator.get();
  // The generator stops before making frame 30, so exactly the 30 frames 0 to 29 can go out until
  // ReleaseHold. That fixes the point at which the seek arrives.
  gate->HoldBefore(30);
  ASSERT_EQ(PushSource::Create(std::move(generator), &m_source), S_OK);
  ASSERT_EQ(m_graph->AddFilter(m_source, L"Source"), S_OK);
  m_sourceOut = graph::FindPin(m_source, PINDIR_OUTPUT);
  AddWineRenderer();
  ASSERT_EQ(m_graph->ConnectDirect(m_sourceOut, m_filterIn, nullptr), S_OK);
  ASSERT_EQ(m_graph->ConnectDirect(m_filterOut, m_rendererIn, nullptr), S_OK);
  RunWithoutClock();
  ASSERT_TRUE(gate->WaitUntilHeld(kWaitMs));
  // The frames made before it have reached the transform; none waits in the source to go.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  // A frame still on its way when the flush begins would be lost and make the expected list wrong.
  // If the time runs out, the comparison at the end reports it.
  while (m_filter->MediaStarts().size() < 30 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Frame 30 is made only after the flush has begun, so the transform drops it.
  HRESULT seekResult = E_FAIL;
  // The seek has to run on its own thread, because it may not return while the generator is held,
  // and this thread must see the flush begin before it lets go.
  std::thread seeker([&] {
    LONGLONG current = 40 * kFrame;
    seekResult =
        m_seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  });
  // The result is kept and asserted after the join: leaving the test here would destroy a joinable
  // thread, which terminates the program, and would leave the generator held.
  bool flushBegan = m_filter->WaitForFlush(kWaitMs);
  gate->ReleaseHold();
  seeker.join();
  ASSERT_TRUE(flushBegan);
  EXPECT_EQ(seekResult, S_OK);
  ASSERT_TRUE(WaitForComplete());

  // Frames 0 to 29 came before the seek and 40 to 59 after it, 50 in all. Frame 30 falls to the
  // flush, and 31 to 39 are skipped.
  std::vector<LONGLONG> expected = Range(0, 30);
  for (LONGLONG frame : Range(40, kFrames)) expected.push_back(frame);
  EXPECT_EQ(m_filter->MediaStarts(), expected);
  // One segment from the start and one from the seek.
  ASSERT_EQ(m_filter->Segments().size(), 2u);
  EXPECT_EQ(m_filter->Segments().back().start, 40 * kFrame);
}

TEST_F(WineGraphTest, AviSplitterUpstreamFeedsTheTransform) {
  constexpr LONG kAviFrames = 20;
  Yuy2Clip clip;
  clip.width = kSize.width;
  clip.height = kSize.height;
  // The content of a frame encodes its number, so the renderer's records can show which frame
  // arrived independently of its time stamp.
  for (LONG i = 0; i < kAviFrames; ++i) clip.frames.push_back(CountingFrameGenerator::FrameContent(i, kSize));
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "znsshot_graph_clip.avi";
  ASSERT_TRUE(WriteYuy2Avi(path.string(), clip));

  IBaseFilter* reader = nullptr;
  IBaseFilter* splitter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&reader)),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_AviSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&splitter)),
            S_OK);
  IFileSourceFilter* file = nullptr;
  ASSERT_EQ(reader->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)), S_OK);
  // The reader needs its file before it can be connected, and the splitter finds the streams by
  // reading through that connection.
  EXPECT_EQ(file->Load(path.wstring().c_str(), nullptr), S_OK);
  file->Release();
  ASSERT_EQ(m_graph->AddFilter(reader, L"Reader"), S_OK);
  ASSERT_EQ(m_graph->AddFilter(splitter, L"Splitter"), S_OK);
  AddOurRenderer();

  IPin* readerOut = graph::FindPin(reader, PINDIR_OUTPUT);
  IPin* splitterIn = graph::FindPin(splitter, PINDIR_INPUT);
  ASSERT_EQ(m_graph->ConnectDirect(readerOut, splitterIn, nullptr), S_OK);
  IPin* splitterOut = graph::FindPin(splitter, PINDIR_OUTPUT);  // appears once the file is parsed
  ASSERT_NE(splitterOut, nullptr);
  EXPECT_EQ(m_graph->ConnectDirect(splitterOut, m_filterIn, nullptr), S_OK);
  EXPECT_EQ(m_graph->ConnectDirect(m_filterOut, m_rendererIn, nullptr), S_OK);

  AM_MEDIA_TYPE type = {};
  // Asked at the transform's input, this is the type actually agreed with the splitter.
  ASSERT_EQ(m_filterIn->ConnectionMediaType(&type), S_OK);
  EXPECT_TRUE(type.subtype == MEDIASUBTYPE_YUY2);
  EXPECT_TRUE(type.formattype == FORMAT_VideoInfo);
  // ConnectionMediaType allocates the format block for the caller, who has to free it.
  FreeMediaType(type);

  RunWithoutClock();
  ASSERT_TRUE(WaitForComplete());  // EC_COMPLETE from our renderer, counted by the graph
  std::vector<StreamRecord> records = m_ourRenderer->Records();
  std::vector<StreamRecord> samples;
  for (const StreamRecord& record : records) {
    if (record.kind == StreamRecord::Kind::Sample) samples.push_back(record);
  }
  // An assertion that ends the test, because the loop below indexes the samples by frame number.
  ASSERT_EQ(samples.size(), size_t(kAviFrames));
  for (LONG i = 0; i < kAviFrames; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    EXPECT_EQ(CountingFrameGenerator::FrameNumberOf(samples[size_t(i)].firstBytes), i);
    // YUY2 takes two bytes a pixel: 64 * 32 * 2 = 4096 bytes.
    EXPECT_EQ(samples[size_t(i)].length, kSize.width * kSize.height * 2);
    // The start means something only when the sample carries a time. Frame 2 starts at 666666 and
    // frame 3 at 1000000, where adding up three rounded durations of 333333 would give 999999.
    ASSERT_TRUE(samples[size_t(i)].hasTime);
    // The splitter times frames exactly from the stream's rate, not by a rounded frame duration.
    EXPECT_EQ(samples[size_t(i)].start, i * 10000000LL / 30);
  }
  EXPECT_TRUE(samples.front().discontinuity);

  // A seek through the graph reaches the splitter through our transform's output pin.
  LONGLONG duration = 0;
  EXPECT_EQ(m_seeking->GetDuration(&duration), S_OK);
  // 20 frames at 30 a second, cut to a whole number: 6666666.
  EXPECT_EQ(duration, kAviFrames * 10000000LL / 30);
  // Stopped before the records are cleared, so that no sample of the first run can land among
  // those of the second.
  ASSERT_EQ(m_control->Stop(), S_OK);
  m_ourRenderer->ClearRecords();
  m_filter->ClearSeen();
  DrainEvents();
  // Exactly where frame 12 starts: a position inside frame 11 would bring frame 11 first, with a
  // negative time.
  LONGLONG current = 12 * 10000000LL / 30;
  // The position is 120000000 / 30 = 4000000 with no remainder, so it hits the frame's start
  // exactly. No stop is given, and the stream runs on to its end.
  ASSERT_EQ(
      m_seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
      S_OK);
  RunWithoutClock();
  ASSERT_TRUE(WaitForComplete());
  ASSERT_FALSE(m_filter->Segments().empty());
  EXPECT_EQ(m_filter->Segments().back().start, current);
  samples.clear();
  for (const StreamRecord& record : m_ourRenderer->Records()) {
    if (record.kind == StreamRecord::Kind::Sample) samples.push_back(record);
  }
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(CountingFrameGenerator::FrameNumberOf(samples.front().firstBytes), 12);
  // Sample times count from the start of the segment, so frame 12 arrives at 0 and not at 4000000.
  EXPECT_EQ(samples.front().start, 0);
  ASSERT_EQ(m_control->Stop(), S_OK);

  // FindPin returned these with a reference, and TearDown knows only the fixture's own pins, so
  // the test gives them back itself.
  for (IPin* pin : {readerOut, splitterIn, splitterOut}) pin->Release();
  // The graph holds the other references; it drops them when released.
  reader->Release();
  splitter->Release();
  std::remove(path.string().c_str());
}

}  // namespace
}  // namespace znsshot::test
