// transform_filter_test.cpp: CTransformFilter between a source and a sink: the per-sample path,
// stream events, state changes that must not deadlock with a waiting Receive, quality messages and
// seeking passed upstream.
#include "baseclasses/transform_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <vector>

#include "platform/com_ptr.h"
#include "support/source_and_sink.h"

namespace znsshot::test {
namespace {

using namespace std::chrono_literals;

// Drives a CTransformFilter subclass between a source filter and a sink filter and checks what the
// sink recorded. Samples enter through the source pin, CopyFilter's overrides decide how they are
// answered, and the sink's list of arrivals shows what came out and in which order. The fixture
// connects the pins before it runs the filters, and at the end compares the number of live
// base-class objects with the number at the start. A derived fixture parks one delivery on a
// second thread to check that a stop and a flush get past it.
constexpr GUID kCopyFilterClassId = {
    0x5e1a0201, 0x3333, 0x4c4c, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};

// Takes YUY2 in, offers the input type out, and copies the bytes; what Transform answers is set by
// the test.
class CopyFilter final : public CTransformFilter {
 public:
  // The new object starts without a reference, so the one added here belongs to the caller, and
  // the fixture's single Release has to bring the count to 0.
  static CopyFilter* Create() {
    auto* filter = new CopyFilter();
    filter->NonDelegatingAddRef();
    return filter;
  }

  // The record is made before the verdict, so refused types are noted as well.
  HRESULT CheckInputType(const CMediaType* mtIn) override {
    m_sampleTypeChecks.push_back(m_pInput->IsCheckingSampleType(mtIn));
    return IsEqualGUID(*mtIn->Subtype(), MEDIASUBTYPE_YUY2) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override { return S_OK; }
  // The samples in these tests hold at most 16 bytes, so 64 is ample. The buffer count is asked
  // for while the output connects, so a test that changes m_outputBuffers must do so before
  // ConnectAll.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES wanted = {m_outputBuffers, 64, 1, 0};
    ALLOCATOR_PROPERTIES actual = {};
    return allocator->SetProperties(&wanted, &actual);
  }
  // Position 0 is the only type on offer and mirrors whatever the input agreed on. Higher
  // positions end the enumeration with VFW_S_NO_MORE_ITEMS, which is a success code, so callers
  // have to compare with S_OK.
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *type = m_pInput->CurrentMediaType();
    return S_OK;
  }
  // Any m_result other than S_OK returns before the buffers are touched. Otherwise the length is
  // passed on explicitly, because the output buffer is larger than the data: 12 bytes in a 64-byte
  // buffer must arrive as 12.
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    if (m_result != S_OK) return m_result;
    BYTE* src = nullptr;
    BYTE* dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    std::memcpy(dst, src, static_cast<size_t>(in->GetActualDataLength()));
    return out->SetActualDataLength(in->GetActualDataLength());
  }
  HRESULT StartStreaming() override {
    ++m_starts;
    return S_OK;
  }
  HRESULT StopStreaming() override {
    ++m_stops;
    return S_OK;
  }
  // S_FALSE, the preset answer, leaves the message to be passed upstream; S_OK means that the
  // filter dealt with it.
  HRESULT AlterQuality(Quality q) override { return m_qualityResult; }

  // The casts depend on the pin order of the base class, with the input at 0 and the output at 1.
  CTransformInputPin* Input() { return static_cast<CTransformInputPin*>(GetPin(0)); }
  CTransformOutputPin* Output() { return static_cast<CTransformOutputPin*>(GetPin(1)); }

  HRESULT m_result = S_OK;
  HRESULT m_qualityResult = S_FALSE;
  LONG m_outputBuffers = 2;
  int m_starts = 0;
  int m_stops = 0;
  std::vector<bool> m_sampleTypeChecks;  // per CheckInputType: was it a sample's type in Receive?

 private:
  CopyFilter() : CTransformFilter(TEXT("CopyFilter"), nullptr, kCopyFilterClassId) {}
};

// An event sink standing in for the graph.
class EventGraph final : public IFilterGraph, public IMediaEventSink {
 public:
  // Only the event sink is handed out, as that is the interface through which quality changes are
  // reported. No reference is counted for it.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IMediaEventSink)) {
      *ppv = static_cast<IMediaEventSink*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object lives on a test's stack and no Release may destroy
  // it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  STDMETHODIMP FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  STDMETHODIMP ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP Reconnect(IPin*) override { return E_NOTIMPL; }
  STDMETHODIMP Disconnect(IPin*) override { return E_NOTIMPL; }
  STDMETHODIMP SetDefaultSyncSource() override { return E_NOTIMPL; }
  STDMETHODIMP Notify(LONG code, LONG_PTR, LONG_PTR) override {
    m_events.push_back(code);
    return S_OK;
  }
  std::vector<LONG> m_events;
};

class TransformFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_objectsBefore = CBaseObject::ObjectsActive();
    m_source = TestSource::Create();
    m_filter = CopyFilter::Create();
    m_sink = TestSink::Create();
  }

  // Every filter is stopped before any pin is disconnected, because a base-class pin refuses to
  // disconnect while its filter is active. Disconnect clears only its own end, so the loop visits
  // the pins of all three filters. Its result is ignored, since some tests never connect or have
  // already disconnected. Connected pins hold references to each other, so the counts below could
  // not reach 0 without this.
  void TearDown() override {
    CBaseFilter* const filters[] = {m_sink, m_filter, m_source};
    for (CBaseFilter* filter : filters) filter->Stop();
    for (CBaseFilter* filter : filters) {
      for (int i = 0; i < filter->GetPinCount(); ++i) filter->GetPin(i)->Disconnect();
    }
    EXPECT_EQ(0u, m_source->Release());
    EXPECT_EQ(0u, m_filter->Release());
    EXPECT_EQ(0u, m_sink->Release());
    EXPECT_EQ(m_objectsBefore, CBaseObject::ObjectsActive());
  }

  // The order matters: the copy filter's output has no type to offer until its input is connected.
  void ConnectAll() {
    ASSERT_EQ(S_OK, m_source->Pin()->Connect(m_filter->Input(), nullptr));
    ASSERT_EQ(S_OK, m_filter->Output()->Connect(m_sink->Pin(), nullptr));
  }

  void Run() {
    // Downstream first, as a graph does.
    ASSERT_EQ(S_OK, m_sink->Run(0));
    ASSERT_EQ(S_OK, m_filter->Run(0));
    ASSERT_EQ(S_OK, m_source->Run(0));
  }

  // A source buffer with `fill` bytes, to be delivered to the filter.
  IMediaSample* SourceSample(BYTE fill, LONG length = 16) {
    // The caller owns the one reference that comes back and normally passes it to Deliver. Null
    // means that no buffer was obtained, which has then been reported as a failure already.
    IMediaSample* sample = nullptr;
    EXPECT_EQ(S_OK, m_source->Pin()->GetDeliveryBuffer(&sample, nullptr, nullptr, 0));
    if (!sample) return nullptr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::memset(data, fill, static_cast<size_t>(length));
    sample->SetActualDataLength(length);
    return sample;
  }

  // Gives up the caller's reference whatever the result, so the sample must not be touched
  // afterwards.
  HRESULT Deliver(IMediaSample* sample) {
    HRESULT hr = m_source->Pin()->Deliver(sample);
    sample->Release();
    return hr;
  }

  LONG m_objectsBefore = 0;
  TestSource* m_source = nullptr;
  CopyFilter* m_filter = nullptr;
  TestSink* m_sink = nullptr;
};

TEST_F(TransformFilterTest, OutputConnectsOnlyOnceTheInputIs) {
  // With a type offered by the sink, the attempt cannot fail merely for want of one; the
  // unconnected input is what has to stop it.
  m_sink->Pin()->m_types.offered = {VideoType(9)};
  EXPECT_EQ(E_UNEXPECTED, m_filter->Output()->Connect(m_sink->Pin(), nullptr));
  EXPECT_FALSE(m_filter->Output()->IsConnected());

  // Once the sink offers nothing, the connection can only settle on the copy filter's own offer,
  // which is the source's VideoType(1) and not VideoType(9).
  m_sink->Pin()->m_types.offered.clear();
  ConnectAll();
  // The output offers the input's type, and the sink took it.
  EXPECT_TRUE(m_sink->Pin()->CurrentMediaType() == VideoType(1));
  EXPECT_EQ(2, m_filter->GetPinCount());
  EXPECT_EQ(nullptr, m_filter->GetPin(2));
}

TEST_F(TransformFilterTest, SamplesPassWithTheirProperties) {
  ConnectAll();
  Run();

  IMediaSample* full = SourceSample(0xa1, 12);
  REFERENCE_TIME start = 1000;
  REFERENCE_TIME stop = 2000;
  LONGLONG mediaStart = 30;
  LONGLONG mediaStop = 31;
  full->SetTime(&start, &stop);
  full->SetMediaTime(&mediaStart, &mediaStop);
  full->SetSyncPoint(TRUE);
  full->SetPreroll(TRUE);
  full->SetDiscontinuity(TRUE);
  CMediaType attached = VideoType(5);
  full->SetMediaType(&attached);
  ASSERT_EQ(S_OK, Deliver(full));

  IMediaSample* startOnly = SourceSample(0xb2);
  startOnly->SetTime(&stop, nullptr);
  ASSERT_EQ(S_OK, Deliver(startOnly));

  IMediaSample* bare = SourceSample(0xc3, 1);
  ASSERT_EQ(S_OK, Deliver(bare));

  std::vector<Arrival> got = m_sink->Pin()->Samples();
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(S_OK, got[0].timeResult);
  EXPECT_EQ(1000, got[0].start);
  EXPECT_EQ(2000, got[0].stop);
  EXPECT_EQ(S_OK, got[0].mediaTimeResult);
  EXPECT_EQ(30, got[0].mediaStart);
  EXPECT_EQ(31, got[0].mediaStop);
  EXPECT_TRUE(got[0].sync);
  EXPECT_TRUE(got[0].preroll);
  EXPECT_TRUE(got[0].discontinuity);
  EXPECT_TRUE(got[0].typed);
  EXPECT_TRUE(got[0].type == attached);
  EXPECT_EQ(12, got[0].length);
  EXPECT_EQ(0xa1, got[0].bytes.at(0));

  EXPECT_EQ(VFW_S_NO_STOP_TIME, got[1].timeResult);
  EXPECT_EQ(2000, got[1].start);

  EXPECT_EQ(VFW_E_SAMPLE_TIME_NOT_SET, got[2].timeResult);
  EXPECT_EQ(VFW_E_MEDIA_TIME_NOT_SET, got[2].mediaTimeResult);
  EXPECT_FALSE(got[2].sync || got[2].preroll || got[2].discontinuity || got[2].typed);
  EXPECT_EQ(1, got[2].length);
  EXPECT_EQ(0xc3, got[2].bytes.at(0));
}

// A sample seen only through IMediaSample, as some upstream filters hand them out: every call goes
// to the real sample, but IMediaSample2 is not there.
class PlainSample final : public IMediaSample {
 public:
  // Borrows the sample without adding a reference. Since AddRef and Release act on the inner
  // count, the wrapper can live on the stack, provided that the inner sample outlives it.
  explicit PlainSample(IMediaSample* inner) : m_inner(inner) {}
  // Refusing IMediaSample2 leaves the filter only the separate getters of IMediaSample for
  // collecting the properties.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMediaSample)) {
      *ppv = static_cast<IMediaSample*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return m_inner->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_inner->Release(); }
  STDMETHODIMP GetPointer(BYTE** p) override { return m_inner->GetPointer(p); }
  STDMETHODIMP_(LONG) GetSize() override { return m_inner->GetSize(); }
  STDMETHODIMP GetTime(REFERENCE_TIME* a, REFERENCE_TIME* b) override { return m_inner->GetTime(a, b); }
  STDMETHODIMP SetTime(REFERENCE_TIME* a, REFERENCE_TIME* b) override { return m_inner->SetTime(a, b); }
  STDMETHODIMP IsSyncPoint() override { return m_inner->IsSyncPoint(); }
  STDMETHODIMP SetSyncPoint(BOOL v) override { return m_inner->SetSyncPoint(v); }
  STDMETHODIMP IsPreroll() override { return m_inner->IsPreroll(); }
  STDMETHODIMP SetPreroll(BOOL v) override { return m_inner->SetPreroll(v); }
  STDMETHODIMP_(LONG) GetActualDataLength() override { return m_inner->GetActualDataLength(); }
  STDMETHODIMP SetActualDataLength(LONG n) override { return m_inner->SetActualDataLength(n); }
  STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** mt) override { return m_inner->GetMediaType(mt); }
  STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* mt) override { return m_inner->SetMediaType(mt); }
  STDMETHODIMP IsDiscontinuity() override { return m_inner->IsDiscontinuity(); }
  STDMETHODIMP SetDiscontinuity(BOOL v) override { return m_inner->SetDiscontinuity(v); }
  STDMETHODIMP GetMediaTime(LONGLONG* a, LONGLONG* b) override { return m_inner->GetMediaTime(a, b); }
  STDMETHODIMP SetMediaTime(LONGLONG* a, LONGLONG* b) override { return m_inner->SetMediaTime(a, b); }

 private:
  IMediaSample* const m_inner;
};

TEST_F(TransformFilterTest, SamplesWithoutIMediaSample2PassTheSameWay) {
  ConnectAll();
  Run();
  IMediaSample* inner = SourceSample(0xd4, 8);
  REFERENCE_TIME start = 70;
  inner->SetTime(&start, nullptr);
  inner->SetSyncPoint(TRUE);
  CMediaType attached = VideoType(6);
  inner->SetMediaType(&attached);
  PlainSample first(inner);
  ASSERT_EQ(S_OK, m_source->Pin()->Deliver(&first));

  // The next sample carries no type: the one gathered for the first must not linger.
  inner->SetMediaType(nullptr);
  inner->SetSyncPoint(FALSE);
  ASSERT_EQ(S_OK, m_source->Pin()->Deliver(&first));
  inner->Release();

  std::vector<Arrival> got = m_sink->Pin()->Samples();
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(VFW_S_NO_STOP_TIME, got[0].timeResult);
  EXPECT_EQ(70, got[0].start);
  EXPECT_TRUE(got[0].sync);
  EXPECT_TRUE(got[0].typed);
  EXPECT_TRUE(got[0].type == attached);
  EXPECT_EQ(8, got[0].length);
  EXPECT_EQ(0xd4, got[0].bytes.at(0));
  EXPECT_FALSE(got[1].sync);
  EXPECT_FALSE(got[1].typed);
}

// One answer from Transform, with its effect on both sides. S_FALSE is the special case: the
// sample is dropped, yet upstream sees S_OK and keeps sending.
struct TransformResultCase {
  const char* name;
  HRESULT transform;
  HRESULT receive;  // what the upstream filter is told
  bool delivered;
};

class TransformResultTest : public TransformFilterTest,
                            public ::testing::WithParamInterface<TransformResultCase> {};

TEST_P(TransformResultTest, DecidesWhatIsDelivered) {
  const TransformResultCase& c = GetParam();
  EventGraph graph;
  m_filter->JoinFilterGraph(&graph, L"Copy");
  ConnectAll();
  Run();
  m_filter->m_result = c.transform;
  EXPECT_EQ(c.receive, Deliver(SourceSample(1)));
  EXPECT_EQ(c.receive, Deliver(SourceSample(2)));
  EXPECT_EQ(c.delivered ? 2u : 0u, m_sink->Pin()->Samples().size());

  // Quiet drops are reported to the graph once per run as a quality change; nothing else is.
  const LONG expected = c.transform == S_FALSE ? 1 : 0;
  EXPECT_EQ(expected, std::count(graph.m_events.begin(), graph.m_events.end(), EC_QUALITY_CHANGE));
  m_filter->Stop();
  m_filter->JoinFilterGraph(nullptr, nullptr);
}

// The name of each case becomes part of the test's name, so it has to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Results, TransformResultTest,
    ::testing::Values(TransformResultCase{"Delivered", S_OK, S_OK, true},
                      TransformResultCase{"DroppedQuietly", S_FALSE, S_OK, false},
                      TransformResultCase{"Failed", E_OUTOFMEMORY, E_OUTOFMEMORY, false}),
    [](const ::testing::TestParamInfo<TransformResultCase>& info) { return std::string(info.param.name); });

TEST_F(TransformFilterTest, StreamEventsGoDownstreamInOrder) {
  ConnectAll();
  Run();
  CTransformInputPin* in = m_filter->Input();
  ASSERT_EQ(S_OK, in->NewSegment(100, 900, 1.0));
  ASSERT_EQ(S_OK, Deliver(SourceSample(1)));
  ASSERT_EQ(S_OK, in->BeginFlush());
  EXPECT_EQ(S_FALSE, Deliver(SourceSample(2)));  // refused while flushing
  ASSERT_EQ(S_OK, in->EndFlush());
  ASSERT_EQ(S_OK, Deliver(SourceSample(3)));
  ASSERT_EQ(S_OK, in->EndOfStream());

  using K = Arrival::Kind;
  std::vector<K> kinds;
  std::vector<BYTE> bytes;
  for (const Arrival& a : m_sink->Pin()->Arrivals()) {
    kinds.push_back(a.kind);
    if (a.kind == K::Sample) bytes.push_back(a.bytes.at(0));
  }
  EXPECT_EQ((std::vector<K>{K::NewSegment, K::Sample, K::BeginFlush, K::EndFlush, K::Sample, K::EndOfStream}),
            kinds);
  EXPECT_EQ((std::vector<BYTE>{1, 3}), bytes);
  EXPECT_EQ(100, m_sink->Pin()->CurrentStartTime());
  EXPECT_EQ(900, m_sink->Pin()->CurrentStopTime());

  // Stopped, the input takes no more events or samples.
  m_filter->Stop();
  EXPECT_EQ(VFW_E_WRONG_STATE, in->EndOfStream());
}

TEST_F(TransformFilterTest, TheFilterCanTellASampleTypeCheckFromOtherChecks) {
  ConnectAll();
  Run();
  // Connecting has already caused type checks, so the record is cleared to leave just two: the one
  // made for the sample gives true, the one made by QueryAccept gives false, although both concern
  // the same type.
  m_filter->m_sampleTypeChecks.clear();
  IMediaSample* sample = SourceSample(1);
  CMediaType changed = VideoType(2, MEDIASUBTYPE_YUY2);
  sample->SetMediaType(&changed);
  ASSERT_EQ(S_OK, Deliver(sample));
  EXPECT_EQ(S_OK, m_filter->Input()->QueryAccept(&changed));
  EXPECT_EQ(m_filter->m_sampleTypeChecks, (std::vector<bool>{true, false}));
}

TEST_F(TransformFilterTest, RefusedTypeChangeEndsTheStream) {
  ConnectAll();
  Run();
  IMediaSample* sample = SourceSample(1);
  CMediaType uyvy = VideoType(2, MEDIASUBTYPE_UYVY);
  sample->SetMediaType(&uyvy);
  EXPECT_EQ(VFW_E_INVALIDMEDIATYPE, Deliver(sample));
  EXPECT_EQ(VFW_E_RUNTIME_ERROR, Deliver(SourceSample(2)));
  ASSERT_FALSE(m_sink->Pin()->Arrivals().empty());
  EXPECT_EQ(Arrival::Kind::EndOfStream, m_sink->Pin()->Arrivals().back().kind);
  EXPECT_TRUE(m_sink->Pin()->Samples().empty());
}

TEST_F(TransformFilterTest, StreamingHooksBracketEachRun) {
  ConnectAll();
  // Each round adds one start and one stop, so both counters read 1 after the first round and 2
  // after the second.
  for (int round = 1; round <= 2; ++round) {
    ASSERT_EQ(S_OK, m_filter->Pause());
    ASSERT_EQ(S_OK, m_filter->Run(0));
    ASSERT_EQ(S_OK, m_filter->Pause());  // running to paused is no new start
    EXPECT_EQ(round, m_filter->m_starts);
    ASSERT_EQ(S_OK, m_filter->Stop());
    EXPECT_EQ(round, m_filter->m_stops);
  }
}

TEST_F(TransformFilterTest, PauseWithoutInputEndsTheStreamDownstreamOnce) {
  ConnectAll();
  // Each end is disconnected separately, as Disconnect clears only its own side. The output stays
  // connected so that the notice has somewhere to go.
  ASSERT_EQ(S_OK, m_filter->Input()->Disconnect());
  ASSERT_EQ(S_OK, m_source->Pin()->Disconnect());
  // The sink leaves the stopped state first, because the notice reaches it while the filter is
  // being paused.
  ASSERT_EQ(S_OK, m_sink->Pause());
  ASSERT_EQ(S_OK, m_filter->Pause());
  ASSERT_EQ(S_OK, m_filter->Run(0));
  ASSERT_EQ(S_OK, m_filter->Pause());
  ASSERT_EQ(1u, m_sink->Pin()->Arrivals().size());
  EXPECT_EQ(Arrival::Kind::EndOfStream, m_sink->Pin()->Arrivals()[0].kind);
  // With no input there is nothing to stream, so the start hook must not have been called.
  EXPECT_EQ(0, m_filter->m_starts);
  // Each run from a stop gets its own notice.
  ASSERT_EQ(S_OK, m_filter->Stop());
  ASSERT_EQ(S_OK, m_filter->Pause());
  ASSERT_EQ(2u, m_sink->Pin()->Arrivals().size());
  EXPECT_EQ(Arrival::Kind::EndOfStream, m_sink->Pin()->Arrivals()[1].kind);
}

// The sink keeps the one output buffer, so the next Receive waits in the output allocator. A stop
// of the filter, or a flush, must end that wait rather than deadlock on the receive lock.
class WaitingReceiveTest : public TransformFilterTest {
 protected:
  // The buffer count and the holding sink are set before anything connects. The first sample then
  // takes up the only output buffer, so the second delivery has to run on another thread, where it
  // can block without blocking the test.
  void SetUp() override {
    TransformFilterTest::SetUp();
    m_filter->m_outputBuffers = 1;
    m_sink->Pin()->m_holdSamples = true;
    ConnectAll();
    Run();
    ASSERT_EQ(S_OK, Deliver(SourceSample(1)));
    ASSERT_EQ(1u, m_sink->Pin()->HeldCount());
    m_waiting = std::async(std::launch::async, [this] { return Deliver(SourceSample(2)); });
    // A timeout is the wanted outcome: a delivery that had finished within 100 ms would not be
    // waiting, and the tests below would prove nothing.
    ASSERT_EQ(std::future_status::timeout, m_waiting.wait_for(100ms));
  }
  // The second thread uses the filters, so it has to finish before they are released. The future
  // is not valid if the test has already called get, or if SetUp returned before starting the
  // thread.
  void TearDown() override {
    if (m_waiting.valid()) m_waiting.wait();
    TransformFilterTest::TearDown();
  }
  std::future<HRESULT> m_waiting;
};

TEST_F(WaitingReceiveTest, StopEndsTheWait) {
  auto stopped = std::async(std::launch::async, [this] { return m_filter->Stop(); });
  ASSERT_EQ(std::future_status::ready, stopped.wait_for(10s));
  EXPECT_EQ(S_OK, stopped.get());
  ASSERT_EQ(std::future_status::ready, m_waiting.wait_for(10s));
  EXPECT_TRUE(FAILED(m_waiting.get()));
  EXPECT_EQ(1u, m_sink->Pin()->Samples().size());
  EXPECT_EQ(1, m_filter->m_stops);
}

TEST_F(WaitingReceiveTest, FlushEndsTheWait) {
  auto flushed = std::async(std::launch::async, [this] { return m_filter->Input()->BeginFlush(); });
  ASSERT_EQ(std::future_status::ready, flushed.wait_for(10s));
  EXPECT_EQ(S_OK, flushed.get());
  ASSERT_EQ(std::future_status::ready, m_waiting.wait_for(10s));
  m_waiting.get();  // delivered into a flushing sink, or dropped: either way it came back
  ASSERT_EQ(S_OK, m_filter->Input()->EndFlush());
  m_sink->Pin()->m_holdSamples = false;
  EXPECT_EQ(S_OK, Deliver(SourceSample(3)));
  EXPECT_EQ(3, m_sink->Pin()->Samples().back().bytes.at(0));
}

TEST_F(TransformFilterTest, SeekingIsAnsweredUpstream) {
  ComPtr<IMediaSeeking> seeking;
  ASSERT_EQ(S_OK, m_filter->Output()->QueryInterface(IID_IMediaSeeking, seeking.OutVoid()));
  LONGLONG duration = 0;
  EXPECT_EQ(VFW_E_NOT_CONNECTED, seeking->GetDuration(&duration));

  ConnectAll();
  ASSERT_EQ(S_OK, seeking->GetDuration(&duration));
  EXPECT_EQ(m_source->Pin()->m_duration, duration);
  LONGLONG position = 20000000;
  ASSERT_EQ(S_OK, seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0));
  LONGLONG current = 0;
  ASSERT_EQ(S_OK, m_source->Pin()->GetCurrentPosition(&current));  // the seek reached the source
  EXPECT_EQ(20000000, current);
  current = 0;
  LONGLONG stop = 0;
  ASSERT_EQ(S_OK, seeking->GetPositions(&current, &stop));
  EXPECT_EQ(20000000, current);
  EXPECT_EQ(S_OK, seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME));
  EXPECT_EQ(E_POINTER, seeking->GetDuration(nullptr));

  // The interface is the pin's: it answers for the pin and counts on the filter.
  ComPtr<IPin> pin;
  ASSERT_EQ(S_OK, seeking->QueryInterface(IID_IPin, pin.OutVoid()));
  EXPECT_EQ(static_cast<IPin*>(m_filter->Output()), pin.Get());

  m_source->Pin()->m_seekable = false;
  EXPECT_EQ(E_NOTIMPL, seeking->GetDuration(&duration));
}

TEST_F(TransformFilterTest, QualityMessagesGoUpstreamUnlessTheFilterTakesThem) {
  ConnectAll();
  // A proportion of 800 out of 1000 asks for 80 percent of the present rate; the value is compared
  // at the source to show that the message arrived unaltered.
  Quality q = {Flood, 800, 10000, 5000};
  ASSERT_EQ(S_OK, m_filter->Output()->Notify(m_sink, q));
  ASSERT_EQ(1u, m_source->Pin()->m_quality.size());
  EXPECT_EQ(800, m_source->Pin()->m_quality[0].Proportion);

  m_filter->m_qualityResult = S_OK;
  ASSERT_EQ(S_OK, m_filter->Output()->Notify(m_sink, q));
  // Still 1: the second message stopped at the filter, although Notify answered S_OK both times.
  EXPECT_EQ(1u, m_source->Pin()->m_quality.size());
}

}  // namespace
}  // namespace znsshot::test
