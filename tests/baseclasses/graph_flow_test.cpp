// graph_flow_test.cpp: source -> pass-through CTransformFilter -> null renderer, end to end in the small
// graph.
#include <gtest/gtest.h>

#include <thread>

#include "host/graph/find_pin.h"
#include "support/runner_graph_fixture.h"

namespace znsshot::test {
namespace {

using graph::GraphRunner;
using graph::NullRenderer;
using graph::PushSource;
using graph::StreamRecord;
using Kind = StreamRecord::Kind;

// Streams numbered frames from a push source through a pass-through transform into a recording
// null renderer, then compares the record with what the scenario should have produced. The fixture
// builds the three filters, and each test connects them, drives the graph runner and reads the
// renderer's records. Streaming happens on another thread, so tests line up with it through the
// generator's hold and the renderer's waits, not through sleeps. A held generator has to be
// released before anything waits for the streaming thread to finish.
constexpr LONG kFrames = 300;
constexpr REFERENCE_TIME kFrame = CountingFrameGenerator::kFrameDuration;
// Waits end on events; the bound only has to outlast a loaded machine running a sanitizer build.
constexpr DWORD kWaitMs = 60000;
// The source offers this size first, so it is the one chosen when a test names no type. At two
// bytes a pixel a frame takes 320 * 240 * 2 = 153600 bytes, against 38400 for the small size.
constexpr CountingFrameGenerator::Size kLarge = {320, 240};
constexpr CountingFrameGenerator::Size kSmall = {160, 120};

std::vector<StreamRecord> SamplesOf(const std::vector<StreamRecord>& records) {
  std::vector<StreamRecord> samples;
  for (const StreamRecord& record : records) {
    if (record.kind == Kind::Sample) samples.push_back(record);
  }
  return samples;
}

// Leaves out the samples, so comparing the result with a list checks the exact order of the stream
// events and that no others occurred.
std::vector<Kind> KindsOf(const std::vector<StreamRecord>& records) {
  std::vector<Kind> kinds;
  for (const StreamRecord& record : records) {
    if (record.kind != Kind::Sample) kinds.push_back(record.kind);
  }
  return kinds;
}

// Samples of frames first..last, in order, timed from `segmentStart` (the first frame of the segment);
// those before it are preroll.
void ExpectFrames(const std::vector<StreamRecord>& samples, LONG first, LONG last, LONG segmentStart) {
  // An ASSERT here leaves only this helper and not the calling test, which is why callers check
  // for an empty list themselves before they use front().
  ASSERT_EQ(samples.size(), size_t(last - first + 1));
  for (LONG frame = first; frame <= last; ++frame) {
    const StreamRecord& sample = samples[size_t(frame - first)];
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    // The number is read from the picture data, so a frame with the right times but the wrong
    // content is caught too.
    EXPECT_EQ(CountingFrameGenerator::FrameNumberOf(sample.firstBytes), frame);
    ASSERT_TRUE(sample.hasTime && sample.hasStopTime && sample.hasMediaTime);
    // Times are relative to the segment. With segmentStart 25, frame 20 starts at -5 * kFrame and
    // frame 25 at 0, while the media times keep the absolute frame number.
    EXPECT_EQ(sample.start, (frame - segmentStart) * kFrame);
    EXPECT_EQ(sample.stop, (frame - segmentStart + 1) * kFrame);
    EXPECT_EQ(sample.mediaStart, frame);
    EXPECT_EQ(sample.mediaStop, frame + 1);
    EXPECT_EQ(sample.syncPoint, frame % CountingFrameGenerator::kSyncEvery == 0);
    EXPECT_EQ(sample.preroll, frame < segmentStart);
  }
}

class GraphFlowTest : public RunnerGraphTest {
 protected:
  void SetUp() override { Build({kLarge, kSmall}, kFrames, RendererOptions()); }
  // Virtual so that a derived fixture can change the renderer. This works because SetUp runs after
  // construction, when the override is already in effect.
  virtual NullRenderer::Options RendererOptions() { return RecordingRenderer(); }

  void TearDown() override {
    // A test that an ASSERT ended early may have left the generator held. Releasing it first lets
    // the streaming thread move on, so the base teardown does not wait for a blocked thread.
    m_generator->ReleaseHold();
    RunnerGraphTest::TearDown();
  }

  // The caller owns the returned reference and has to release it.
  IMediaSeeking* SeekingOf(IPin* pin) {
    IMediaSeeking* seeking = nullptr;
    EXPECT_EQ(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    return seeking;
  }

  CMediaType ConnectionType(IPin* pin) {
    AM_MEDIA_TYPE type = {};
    EXPECT_EQ(pin->ConnectionMediaType(&type), S_OK);
    CMediaType copy(type);
    // ConnectionMediaType fills in a format block that belongs to the caller. CMediaType has made
    // its own copy of it, so the original is freed here.
    FreeMediaType(type);
    return copy;
  }

  // Returns properties that are all zero if no allocator could be had, which then fails the
  // callers' size checks. Both interfaces obtained on the way are released before returning.
  ALLOCATOR_PROPERTIES AllocatorOf(IPin* input) {
    ALLOCATOR_PROPERTIES properties = {};
    IMemInputPin* memInput = nullptr;
    EXPECT_EQ(input->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&memInput)), S_OK);
    IMemAllocator* allocator = nullptr;
    EXPECT_EQ(memInput->GetAllocator(&allocator), S_OK);
    if (allocator != nullptr) {
      EXPECT_EQ(allocator->GetProperties(&properties), S_OK);
      allocator->Release();
    }
    memInput->Release();
    return properties;
  }
};

TEST_F(GraphFlowTest, ConnectsBothLinksWithOneTypeAndNegotiatedAllocators) {
  ConnectAll();
  const CMediaType preferred = CountingFrameGenerator::Yuy2Type(kLarge);
  // One type has to hold on both links, since the pass-through filter offers downstream only what
  // it received upstream.
  for (IPin* pin : {m_sourceOut, m_filterIn, m_filterOut, m_rendererIn})
    EXPECT_TRUE(ConnectionType(pin) == preferred);
  // Each input pin's allocator is the one its link settled on, with room for a frame.
  for (IPin* input : {m_filterIn, m_rendererIn}) {
    ALLOCATOR_PROPERTIES properties = AllocatorOf(input);
    EXPECT_GE(properties.cbBuffer, kLarge.width * kLarge.height * 2);
    EXPECT_GE(properties.cBuffers, 1);
  }
}

TEST_F(GraphFlowTest, ListsFindsAndRemovesItsFilters) {
  ConnectAll();
  IEnumFilters* filters = nullptr;
  ASSERT_EQ(m_runner->EnumFilters(&filters), S_OK);
  IBaseFilter* got[4] = {};
  ULONG fetched = 0;
  // Asking for four when the graph has three gives S_FALSE with a count of 3, and the three
  // pointers returned still have to be released.
  EXPECT_EQ(filters->Next(4, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);
  EXPECT_EQ(got[0], static_cast<IBaseFilter*>(m_source));
  EXPECT_EQ(got[1], static_cast<IBaseFilter*>(m_filter));
  EXPECT_EQ(got[2], static_cast<IBaseFilter*>(m_renderer));
  for (ULONG i = 0; i < fetched; ++i) got[i]->Release();
  EXPECT_EQ(filters->Reset(), S_OK);
  // Leaves the enumerator before the third filter, so the clone's first Next yields the renderer
  // and its Skip(1) then runs off the end.
  EXPECT_EQ(filters->Skip(2), S_OK);
  IEnumFilters* clone = nullptr;
  ASSERT_EQ(filters->Clone(&clone), S_OK);
  EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);  // the clone goes on from the same place
  EXPECT_EQ(got[0], static_cast<IBaseFilter*>(m_renderer));
  got[0]->Release();
  EXPECT_EQ(clone->Skip(1), S_FALSE);
  clone->Release();
  filters->Release();

  IBaseFilter* found = nullptr;
  ASSERT_EQ(m_runner->FindFilterByName(L"PassThrough", &found), S_OK);
  EXPECT_EQ(found, static_cast<IBaseFilter*>(m_filter));
  found->Release();
  EXPECT_EQ(m_runner->FindFilterByName(L"Nobody", &found), VFW_E_NOT_FOUND);

  // Removing the middle filter frees both of its links.
  ASSERT_EQ(m_runner->RemoveFilter(m_filter), S_OK);
  IPin* peer = nullptr;
  for (IPin* pin : {m_sourceOut, m_filterIn, m_filterOut, m_rendererIn}) {
    EXPECT_EQ(pin->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  }
  FILTER_INFO info = {};
  ASSERT_EQ(m_filter->QueryFilterInfo(&info), S_OK);
  // A null graph pointer also means that QueryFilterInfo handed out no graph reference to release.
  EXPECT_EQ(info.pGraph, nullptr);
  EXPECT_EQ(m_runner->RemoveFilter(m_filter), VFW_E_NOT_FOUND);
  // Shows that a removed filter can be added again, and leaves the graph with its three filters
  // for the teardown.
  ASSERT_EQ(m_runner->AddFilter(m_filter, L"PassThrough"), S_OK);
}

TEST_F(GraphFlowTest, EverySampleArrivesWithItsPropertiesAndTheStreamEnds) {
  constexpr LONG kTypeChange = 150;
  // The attached type equals the connected one, so nothing is renegotiated. What is tested is that
  // the type travels with frame 150 and with no other.
  m_generator->AttachTypeAt(kTypeChange);
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);

  std::vector<StreamRecord> records = m_renderer->Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().kind, Kind::NewSegment);
  EXPECT_EQ(records.front().segmentStart, 0);
  EXPECT_EQ(records.front().segmentStop, kFrames * kFrame);
  EXPECT_EQ(records.front().rate, 1.0);
  EXPECT_EQ(records.back().kind, Kind::EndOfStream);
  // Exactly these two events, so a plain run involves no flush and no second segment.
  EXPECT_EQ(KindsOf(records), (std::vector<Kind>{Kind::NewSegment, Kind::EndOfStream}));

  std::vector<StreamRecord> samples = SamplesOf(records);
  ExpectFrames(samples, 0, kFrames - 1, 0);
  for (LONG frame = 0; frame < LONG(samples.size()); ++frame) {
    const StreamRecord& sample = samples[size_t(frame)];
    // Only the first sample after the start may carry the discontinuity mark; the type attached in
    // mid-stream must not cause another.
    EXPECT_EQ(sample.discontinuity, frame == 0) << "frame " << frame;
    EXPECT_EQ(sample.attachedType.has_value(), frame == kTypeChange) << "frame " << frame;
    EXPECT_EQ(sample.length, kLarge.width * kLarge.height * 2);
  }
  ASSERT_TRUE(samples[kTypeChange].attachedType.has_value());
  EXPECT_TRUE(*samples[kTypeChange].attachedType == CountingFrameGenerator::Yuy2Type(kLarge));
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

TEST_F(GraphFlowTest, PausedRendererHoldsOneSampleAndEveryCycleReplaysTheStream) {
  ConnectAll();
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle);
    // Without this, the samples of earlier cycles would add to the list that ExpectFrames compares
    // with exactly 300 frames.
    m_renderer->ClearRecords();
    // The result is not checked, because a pause may still be in progress when the call returns.
    // GetState below waits for it to complete.
    m_runner->Pause();
    FILTER_STATE state;
    ASSERT_EQ(m_runner->GetState(kWaitMs, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    // The sample that the paused renderer holds is already counted, and it keeps a second one from
    // arriving.
    EXPECT_EQ(m_renderer->SampleCount(), 1);

    ASSERT_EQ(m_runner->Run(), S_OK);
    ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
    ExpectFrames(SamplesOf(m_renderer->Records()), 0, kFrames - 1, 0);
    ASSERT_EQ(m_runner->Stop(), S_OK);
  }
}

TEST_F(GraphFlowTest, PauseInTheMiddleHoldsTheStreamUntilRun) {
  constexpr LONG kPauseAt = 100;
  // Stops the source at a known place: frames 0..99 are made and frame 100 is not, so the pause
  // cannot race with the stream.
  m_generator->HoldBefore(kPauseAt);
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_TRUE(m_generator->WaitUntilHeld(kWaitMs));
  ASSERT_TRUE(m_renderer->WaitForSamples(kPauseAt, kWaitMs));  // none of those made waits to go
  ASSERT_EQ(m_runner->Pause(), S_OK);
  m_generator->ReleaseHold();
  // Frame 100 is let out only after the pause, so it becomes the 101st sample and the one the
  // renderer holds.
  ASSERT_TRUE(m_renderer->WaitForSamples(kPauseAt + 1, kWaitMs));
  FILTER_STATE state;
  EXPECT_EQ(m_runner->GetState(kWaitMs, &state), S_OK);
  // The renderer holds frame kPauseAt, so nothing after it has been delivered.
  EXPECT_EQ(m_renderer->SampleCount(), kPauseAt + 1);
  // A wait of 0 only looks: the end must not have been reached while the stream is held.
  EXPECT_FALSE(m_renderer->WaitForEndOfStream(0));

  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  // Frames 0..299 with no gap or repeat: the pause neither dropped the held frame nor delivered it
  // twice.
  ExpectFrames(SamplesOf(m_renderer->Records()), 0, kFrames - 1, 0);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

TEST_F(GraphFlowTest, StopWhilePausedLetsTheHeldSampleGo) {
  // The renderer holds frame 0 with the whole chain waiting behind it: stopping downstream first
  // releases it, and the source's thread can be joined.
  ConnectAll();
  m_runner->Pause();
  FILTER_STATE state;
  // Waiting for the pause to complete makes sure that a sample is really held when Stop is called.
  ASSERT_EQ(m_runner->GetState(kWaitMs, &state), S_OK);
  ASSERT_EQ(m_renderer->SampleCount(), 1);
  ASSERT_EQ(m_runner->Stop(), S_OK);

  // Drops the record of frame 0 from the pause; the next run starts from the beginning and
  // delivers that frame again.
  m_renderer->ClearRecords();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  ExpectFrames(SamplesOf(m_renderer->Records()), 0, kFrames - 1, 0);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

TEST_F(GraphFlowTest, FlushInTheMiddleDropsTheFrameInFlightAndStreamingResumes) {
  constexpr LONG kFlushAt = 120;
  m_generator->HoldBefore(kFlushAt);
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_TRUE(m_generator->WaitUntilHeld(kWaitMs));
  // The frames made before it have gone downstream, none waits to be delivered.
  ASSERT_TRUE(m_renderer->WaitForSamples(kFlushAt, kWaitMs));

  // Frame kFlushAt is made only once the flush has begun downstream, so it must be dropped.
  HRESULT flushResult = E_FAIL;
  // The flush needs its own thread, because this one has to release the hold while the flush is
  // under way.
  std::thread flusher([&] { flushResult = m_source->Flush(); });
  bool flushBegan = m_renderer->WaitForRecord(Kind::BeginFlush, kWaitMs);
  // Released even if the flush was never seen, so that the join below cannot wait on a held
  // stream.
  m_generator->ReleaseHold();
  flusher.join();
  // Checked only after the join. An ASSERT that returned earlier would destroy a joinable
  // std::thread, which ends the whole process.
  ASSERT_TRUE(flushBegan);
  EXPECT_EQ(flushResult, S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);

  std::vector<StreamRecord> records = m_renderer->Records();
  EXPECT_EQ(KindsOf(records),
            (std::vector<Kind>{Kind::NewSegment, Kind::BeginFlush, Kind::EndFlush, Kind::EndOfStream}));
  auto flushEnd = std::find_if(records.begin(), records.end(),
                               [](const StreamRecord& r) { return r.kind == Kind::EndFlush; });
  // Splits at the end of the flush. Were that event absent, the second part would be empty and the
  // checks on it would fail.
  std::vector<StreamRecord> before = SamplesOf({records.begin(), flushEnd});
  std::vector<StreamRecord> after = SamplesOf({flushEnd, records.end()});
  ExpectFrames(before, 0, kFlushAt - 1, 0);
  // Frame 120 is missing and 121 comes next, which leaves 179 samples. Their times still count
  // from frame 0, because a flush on its own starts no new segment.
  ExpectFrames(after, kFlushAt + 1, kFrames - 1, 0);
  ASSERT_FALSE(after.empty());
  EXPECT_TRUE(after.front().discontinuity);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

TEST_F(GraphFlowTest, AFailingGeneratorAbortsTheRunWithItsError) {
  // The wait for completion has to return this very code, not some general failure.
  constexpr HRESULT kError = HRESULT(0x80041234);
  m_generator->FailAt(30, kError);
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  EXPECT_EQ(m_runner->WaitForCompletion(kWaitMs), kError);
  // Frames 0..29 were made before the failure at frame 30, and all of them still arrive.
  EXPECT_EQ(m_renderer->SampleCount(), 30);
  EXPECT_FALSE(m_renderer->WaitForEndOfStream(0));
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

// A source that cannot start (its seek fails, as a damaged file's does) fails the start and leaves
// every filter stopped, so that the graph can start again and tear down whole (the fixture's
// TearDown counts every reference and object back).
TEST_F(GraphFlowTest, AStartThatFailsLeavesEveryFilterStopped) {
  constexpr HRESULT kError = E_INVALIDARG;
  ConnectAll();
  // Both ways of starting are tried in turn on the same graph, so the second also shows that the
  // first failure left it able to start.
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "Run" : "Pause");
    m_generator->FailSeeks(kError);
    EXPECT_EQ(run ? m_runner->Run() : m_runner->Pause(), kError);
    // Preset to the opposite of what is expected, so a GetState that wrote nothing would be
    // noticed.
    FILTER_STATE state = State_Running;
    EXPECT_EQ(m_runner->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    for (IBaseFilter* filter : std::initializer_list<IBaseFilter*>{m_source, m_filter, m_renderer}) {
      state = State_Running;
      EXPECT_EQ(filter->GetState(0, &state), S_OK);
      EXPECT_EQ(state, State_Stopped);
    }
  }
  // Lets seeks succeed again, after which the same graph must play all 300 frames.
  m_generator->FailSeeks(S_OK);
  ASSERT_EQ(m_runner->Run(), S_OK);
  EXPECT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  EXPECT_EQ(m_renderer->SampleCount(), kFrames);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

// However downstream gives up on the stream, the source says how it ended instead of leaving the
// graph waiting for a completion that never comes.
struct DownstreamRefusal {
  // Becomes part of the test's name, where gtest accepts only letters, digits and underscores.
  const char* name;
  bool atNewSegment;  // else from frame 30 on
  HRESULT answer;
  HRESULT completion;  // what the wait for completion then gives
  bool endOfStream;    // reached the renderer
};

class DownstreamRefusalTest : public GraphFlowTest, public testing::WithParamInterface<DownstreamRefusal> {};

TEST_P(DownstreamRefusalTest, EndsTheStreamOrAbortsTheRun) {
  constexpr LONG kRefusedFrame = 30;
  const DownstreamRefusal& refusal = GetParam();
  if (refusal.atNewSegment) {
    m_filter->RefuseNewSegment(refusal.answer);
  } else {
    m_filter->RefuseFrom(kRefusedFrame, refusal.answer);
  }
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  EXPECT_EQ(m_runner->WaitForCompletion(kWaitMs), refusal.completion);
  // When frame 30 is refused, frames 0..29 have gone through, so 30 samples are counted. A refused
  // segment lets none through.
  EXPECT_EQ(m_renderer->SampleCount(), refusal.atNewSegment ? 0 : kRefusedFrame);
  EXPECT_EQ(m_renderer->WaitForEndOfStream(0), refusal.endOfStream);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

// S_FALSE means that downstream wants no more: the stream ends normally, the renderer sees the end
// and the run completes with S_OK. A failure code comes back as the completion result instead, and
// no end of stream reaches the renderer. The two failures use different codes so that each is
// matched exactly.
INSTANTIATE_TEST_SUITE_P(
    Refusals, DownstreamRefusalTest,
    testing::Values(DownstreamRefusal{"WantsNoMore", false, S_FALSE, S_OK, true},
                    DownstreamRefusal{"FailsASample", false, HRESULT(0x80041235), HRESULT(0x80041235), false},
                    DownstreamRefusal{"FailsTheSegment", true, HRESULT(0x80041236), HRESULT(0x80041236), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphFlowTest, ReconnectThroughTheGraphKeepsTheType) {
  // The second size is used on purpose. A reconnection that negotiated afresh could fall back to
  // the preferred large type, and the comparison would show it.
  const CMediaType small = CountingFrameGenerator::Yuy2Type(kSmall);
  ConnectAll(&small);
  // What a filter asks with CBaseFilter::ReconnectPin; either end of the link may be named.
  for (IPin* pin : {m_filterOut, m_rendererIn}) {
    ASSERT_EQ(m_runner->Reconnect(pin), S_OK);
    EXPECT_TRUE(ConnectionType(m_filterOut) == small);
    EXPECT_TRUE(ConnectionType(m_rendererIn) == small);
  }
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  EXPECT_EQ(m_renderer->SampleCount(), kFrames);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

TEST_F(GraphFlowTest, ReconnectsWithAnotherType) {
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  ASSERT_EQ(m_runner->Stop(), S_OK);

  // One pin is enough to name a link; the checks below show that its other end is freed as well.
  ASSERT_EQ(m_runner->DisconnectBoth(m_sourceOut), S_OK);
  ASSERT_EQ(m_runner->DisconnectBoth(m_filterOut), S_OK);
  IPin* peer = nullptr;
  EXPECT_EQ(m_filterIn->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(m_rendererIn->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);

  const CMediaType small = CountingFrameGenerator::Yuy2Type(kSmall);
  ConnectAll(&small);
  EXPECT_TRUE(ConnectionType(m_rendererIn) == small);
  // The allocator is settled anew with the link and has to hold a small frame, 38400 bytes.
  EXPECT_GE(AllocatorOf(m_rendererIn).cbBuffer, kSmall.width * kSmall.height * 2);
  // The first run's 300 samples are still recorded and would spoil the comparison.
  m_renderer->ClearRecords();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  std::vector<StreamRecord> samples = SamplesOf(m_renderer->Records());
  ExpectFrames(samples, 0, kFrames - 1, 0);
  for (const StreamRecord& sample : samples) EXPECT_EQ(sample.length, kSmall.width * kSmall.height * 2);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

// A renderer that takes only the source's second type.
class PickyRendererTest : public GraphFlowTest {
 protected:
  NullRenderer::Options RendererOptions() override {
    NullRenderer::Options options = RecordingRenderer();
    // The large type that the source prefers is thereby refused, and only the small one gets
    // through.
    options.accepted = CountingFrameGenerator::Yuy2Type(kSmall);
    return options;
  }
};

TEST_F(PickyRendererTest, RefusesOtherTypesAndConnectsOnceUpstreamSettlesOnItsOwn) {
  // The transform offers only its input's type: with the source's preferred type upstream the
  // renderer's link cannot be made, and the failure leaves both pins free.
  ASSERT_EQ(m_runner->Connect(m_sourceOut, m_filterIn), S_OK);
  // Only failure is required, not a particular code. What matters is that the failed attempt
  // leaves neither pin half connected, as the next checks show.
  EXPECT_TRUE(FAILED(m_runner->Connect(m_filterOut, m_rendererIn)));
  IPin* peer = nullptr;
  EXPECT_EQ(m_filterOut->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(m_rendererIn->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);

  const CMediaType small = CountingFrameGenerator::Yuy2Type(kSmall);
  const CMediaType large = CountingFrameGenerator::Yuy2Type(kLarge);
  EXPECT_EQ(m_rendererIn->QueryAccept(&small), S_OK);
  EXPECT_NE(m_rendererIn->QueryAccept(&large), S_OK);

  // The upstream link has to be undone first, because its type decides what the transform can
  // offer the renderer.
  ASSERT_EQ(m_runner->DisconnectBoth(m_sourceOut), S_OK);
  ConnectAll(&small);
  EXPECT_TRUE(ConnectionType(m_rendererIn) == small);
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  EXPECT_EQ(SamplesOf(m_renderer->Records()).size(), size_t(kFrames));
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

TEST(GraphCompletionTest, AnEndOfStreamWhilePausedCompletesOnlyOnceRunning) {
  // Taken before anything is created, so the last check can show that every object of this test is
  // gone.
  const LONG objectsBefore = CBaseObject::ObjectsActive();
  GraphRunner* runner = nullptr;
  PushSource* source = nullptr;
  NullRenderer* renderer = nullptr;
  ASSERT_EQ(GraphRunner::Create(&runner), S_OK);
  // No frames: the end of stream follows the new segment at once.
  ASSERT_EQ(PushSource::Create(std::make_unique<CountingFrameGenerator>(
                                   std::vector<CountingFrameGenerator::Size>{kSmall}, 0),
                               &source),
            S_OK);
  ASSERT_EQ(NullRenderer::Create(&renderer), S_OK);
  ASSERT_EQ(runner->AddFilter(source, L"Source"), S_OK);
  ASSERT_EQ(runner->AddFilter(renderer, L"Renderer"), S_OK);
  IPin* sourceOut = graph::FindPin(source, PINDIR_OUTPUT);
  IPin* rendererIn = graph::FindPin(renderer, PINDIR_INPUT);
  ASSERT_EQ(runner->Connect(sourceOut, rendererIn), S_OK);

  runner->Pause();
  ASSERT_TRUE(renderer->WaitForEndOfStream(kWaitMs));
  FILTER_STATE state;
  EXPECT_EQ(runner->GetState(kWaitMs, &state), S_OK);  // the end counts as ready
  // The end has arrived, but a paused graph must not report completion yet. With a wait of 0 this
  // is a poll that finds nothing.
  EXPECT_EQ(runner->WaitForCompletion(0), VFW_E_TIMEOUT);
  ASSERT_EQ(runner->Run(), S_OK);
  EXPECT_EQ(runner->WaitForCompletion(kWaitMs), S_OK);
  EXPECT_EQ(runner->Stop(), S_OK);

  // The order matters for the counts below. The pins' references go first, then the runner with
  // those it holds on its filters, so that each filter's last Release can return 0.
  sourceOut->Release();
  rendererIn->Release();
  EXPECT_EQ(runner->Release(), 0u);
  EXPECT_EQ(source->Release(), 0u);
  EXPECT_EQ(renderer->Release(), 0u);
  EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
}

// A renderer for long runs: it counts samples and records only the stream events.
class CountingRendererTest : public GraphFlowTest {
 protected:
  NullRenderer::Options RendererOptions() override {
    NullRenderer::Options options;
    // Samples still count towards SampleCount but leave no record, so the record list does not
    // grow with the length of the run.
    options.recordSamples = false;
    return options;
  }
};

TEST_F(CountingRendererTest, CountsEverySampleAndRecordsOnlyTheStreamEvents) {
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  EXPECT_EQ(m_renderer->SampleCount(), kFrames);
  std::vector<StreamRecord> records = m_renderer->Records();
  // All 300 samples were counted, yet the list holds just the new segment and the end of the
  // stream.
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(KindsOf(records), (std::vector<Kind>{Kind::NewSegment, Kind::EndOfStream}));
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

class GraphSeekTest : public GraphFlowTest {};

TEST_F(GraphSeekTest, DurationAndSeekThroughTheFiltersOutputPinReachTheSource) {
  ConnectAll();
  // Asked of the transform's output and not of the source, so each call below has to be passed
  // upstream to take effect.
  IMediaSeeking* seeking = SeekingOf(m_filterOut);
  ASSERT_NE(seeking, nullptr);
  LONGLONG duration = 0;
  EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, kFrames * kFrame);

  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  // Seeking a running graph whose stream has ended starts it again at the new position.
  struct Case {
    LONG first;
    LONG stop;  // first frame not played
  } cases[] = {{100, 200}, {250, kFrames}, {0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seek to " << c.first);
    // Keeps the events and samples checked below to those that this seek causes.
    m_renderer->ClearRecords();
    LONGLONG current = c.first * kFrame;
    LONGLONG stop = c.stop * kFrame;
    ASSERT_EQ(seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop,
                                    AM_SEEKING_AbsolutePositioning),
              S_OK);
    ASSERT_TRUE(m_renderer->WaitForEndOfStream(kWaitMs));
    std::vector<StreamRecord> records = m_renderer->Records();
    EXPECT_EQ(KindsOf(records),
              (std::vector<Kind>{Kind::BeginFlush, Kind::EndFlush, Kind::NewSegment, Kind::EndOfStream}));
    auto segment = std::find_if(records.begin(), records.end(),
                                [](const StreamRecord& r) { return r.kind == Kind::NewSegment; });
    ASSERT_NE(segment, records.end());
    EXPECT_EQ(segment->segmentStart, c.first * kFrame);
    EXPECT_EQ(segment->segmentStop, c.stop * kFrame);
    std::vector<StreamRecord> samples = SamplesOf(records);
    // The stop frame itself is not played: {100, 200} gives frames 100..199, timed from 0 at frame
    // 100.
    ExpectFrames(samples, c.first, c.stop - 1, c.first);
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(samples.front().discontinuity);
    LONGLONG position = -1;
    // After {100, 200} the position reads 199 * kFrame, the start of the last frame and not the
    // stop position.
    EXPECT_EQ(seeking->GetCurrentPosition(&position), S_OK);
    EXPECT_EQ(position, (c.stop - 1) * kFrame);  // the last frame delivered
  }
  EXPECT_EQ(m_runner->Stop(), S_OK);
  seeking->Release();
}

TEST_F(GraphSeekTest, SeekInTheMiddleOfTheStreamRestartsAtTheNewPosition) {
  constexpr LONG kSeekFrom = 50;
  constexpr LONG kSeekTo = 250;
  m_generator->HoldBefore(kSeekFrom);
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_TRUE(m_generator->WaitUntilHeld(kWaitMs));

  HRESULT seekResult = E_FAIL;
  // SetPositions runs on its own thread, since the stream it has to interrupt is held until this
  // thread releases it.
  std::thread seeker([&] {
    LONGLONG current = kSeekTo * kFrame;
    seekResult =
        m_runner->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  });
  bool flushBegan = m_renderer->WaitForRecord(Kind::BeginFlush, kWaitMs);
  // The hold goes and the thread is joined before the ASSERT below, for if that returned first,
  // the still joinable thread would end the process.
  m_generator->ReleaseHold();
  seeker.join();
  ASSERT_TRUE(flushBegan);
  EXPECT_EQ(seekResult, S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);

  std::vector<StreamRecord> records = m_renderer->Records();
  EXPECT_EQ(KindsOf(records), (std::vector<Kind>{Kind::NewSegment, Kind::BeginFlush, Kind::EndFlush,
                                                 Kind::NewSegment, Kind::EndOfStream}));
  // Searched from the back because two segments are recorded, the first from the start of the run
  // and the second from the seek.
  auto segment = std::find_if(records.rbegin(), records.rend(),
                              [](const StreamRecord& r) { return r.kind == Kind::NewSegment; });
  ASSERT_NE(segment, records.rend());
  EXPECT_EQ(segment->segmentStart, kSeekTo * kFrame);
  // The seek gave no stop position, so the stop stays at the full duration.
  EXPECT_EQ(segment->segmentStop, kFrames * kFrame);
  // base() of a reverse iterator points one past the element found, so the range begins with the
  // first record after the new segment.
  std::vector<StreamRecord> after = SamplesOf({segment.base(), records.end()});
  ExpectFrames(after, kSeekTo, kFrames - 1, kSeekTo);
  ASSERT_FALSE(after.empty());
  EXPECT_TRUE(after.front().discontinuity);
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

TEST_F(GraphSeekTest, PositionsAndRateSetWhileStoppedApplyToTheNextRun) {
  ConnectAll();
  IMediaSeeking* seeking = SeekingOf(m_sourceOut);
  ASSERT_NE(seeking, nullptr);
  LONGLONG current = 20 * kFrame;
  LONGLONG stop = 40 * kFrame;
  ASSERT_EQ(seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime, &stop,
                                  AM_SEEKING_AbsolutePositioning),
            S_OK);
  ASSERT_EQ(seeking->SetRate(2.0), S_OK);
  // A rate of 0 is refused and must not disturb the rate set before it; the segment below still
  // reports 2.0.
  EXPECT_EQ(seeking->SetRate(0.0), E_INVALIDARG);
  LONGLONG readStop = 0;
  EXPECT_EQ(seeking->GetStopPosition(&readStop), S_OK);
  EXPECT_EQ(readStop, 40 * kFrame);
  EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_FRAME), S_FALSE);
  EXPECT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);

  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  std::vector<StreamRecord> records = m_renderer->Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().kind, Kind::NewSegment);
  EXPECT_EQ(records.front().rate, 2.0);
  std::vector<StreamRecord> samples = SamplesOf(records);
  // Positions 20 and 40 play frames 20..39, because the stop frame is left out.
  ASSERT_EQ(samples.size(), 20u);
  for (size_t i = 0; i < samples.size(); ++i) {
    // At twice the rate, sample times run at half the frame duration.
    EXPECT_EQ(samples[i].mediaStart, LONGLONG(20 + i));
    // The rate divides the sample times but not the media times: with i = 3, frame 23 starts at
    // 1.5 * kFrame.
    EXPECT_EQ(samples[i].start, REFERENCE_TIME(i) * kFrame / 2);
  }
  EXPECT_EQ(m_runner->Stop(), S_OK);
  seeking->Release();
}

// The rows build on one another, from (0, 300) to (20, 40), (30, 40), (30, 35), (50, 57), (0, 57)
// and (0, 300). A row added or moved changes what every later one has to expect.
TEST_F(GraphSeekTest, SetPositionsFollowsItsFlags) {
  ConnectAll();
  IMediaSeeking* seeking = SeekingOf(m_sourceOut);
  ASSERT_NE(seeking, nullptr);
  constexpr DWORD kAbsolute = AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime;
  constexpr DWORD kRelative = AM_SEEKING_RelativePositioning | AM_SEEKING_ReturnTime;
  constexpr DWORD kIncremental = AM_SEEKING_IncrementalPositioning | AM_SEEKING_ReturnTime;
  constexpr DWORD kNone = AM_SEEKING_NoPositioning;
  // Applied one after the other, from (0, duration); positions in frames.
  struct Case {
    const char* name;
    LONGLONG current;
    DWORD currentFlags;
    LONGLONG stop;
    DWORD stopFlags;
    LONGLONG wantCurrent;
    LONGLONG wantStop;
  } cases[] = {
      {"absolute both", 20, kAbsolute, 40, kAbsolute, 20, 40},
      {"relative current, stop kept", 10, kRelative, 0, kNone, 30, 40},
      {"relative stop", 0, kNone, -5, kRelative, 30, 35},
      {"incremental stop counts from the new current", 50, kAbsolute, 7, kIncremental, 50, 57},
      {"before the start clamps to 0", -100, kAbsolute, 0, kNone, 0, 57},
      {"past the end clamps to the duration", 0, kNone, kFrames + 100, kAbsolute, 0, kFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONGLONG current = c.current * kFrame;
    LONGLONG stop = c.stop * kFrame;
    // ASSERT and not EXPECT, because a failed call would leave the wrong starting point for the
    // rows after it.
    ASSERT_EQ(seeking->SetPositions(&current, c.currentFlags, &stop, c.stopFlags), S_OK);
    LONGLONG readCurrent = -1;
    LONGLONG readStop = -1;
    // Read back separately, so the stored positions are checked even in rows that do not ask for
    // the times to be returned.
    EXPECT_EQ(seeking->GetPositions(&readCurrent, &readStop), S_OK);
    EXPECT_EQ(readCurrent, c.wantCurrent * kFrame);
    EXPECT_EQ(readStop, c.wantStop * kFrame);
    // AM_SEEKING_ReturnTime hands back the positions that were set.
    if (c.currentFlags & AM_SEEKING_ReturnTime) {
      EXPECT_EQ(current, c.wantCurrent * kFrame);
    }
    if (c.stopFlags & AM_SEEKING_ReturnTime) {
      EXPECT_EQ(stop, c.wantStop * kFrame);
    }
  }
  // Absolute positioning needs a value to read, so a null current position is an error. The stop
  // pointer may be null because its flags ask for no positioning.
  EXPECT_EQ(seeking->SetPositions(nullptr, kAbsolute, nullptr, kNone), E_POINTER);
  seeking->Release();
}

TEST_F(GraphSeekTest, ASeekBetweenKeyFramesPrerollsFromTheKeyFrameBefore) {
  // Makes the generator go back to the sync point at or before the wanted frame, which for frame
  // 25 is frame 20.
  m_generator->SeekToSyncPoints();
  ConnectAll();
  IMediaSeeking* seeking = SeekingOf(m_filterOut);
  ASSERT_NE(seeking, nullptr);
  // Set while the graph is stopped, so the position takes effect with the Run below.
  LONGLONG current = 25 * kFrame;
  ASSERT_EQ(
      seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
      S_OK);
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  std::vector<StreamRecord> records = m_renderer->Records();
  ASSERT_FALSE(records.empty());
  // The segment starts at the frame asked for, not at the key frame where decoding has to begin.
  EXPECT_EQ(records.front().segmentStart, 25 * kFrame);
  // Frames 20..24 lead in with negative times; frame 25 is at zero.
  ExpectFrames(SamplesOf(records), 20, kFrames - 1, 25);
  EXPECT_EQ(m_runner->Stop(), S_OK);
  seeking->Release();
}

}  // namespace
}  // namespace znsshot::test
