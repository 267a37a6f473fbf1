// pin_connection_test.cpp: CBasePin's connection protocol, allocator negotiation, CBaseFilter's
// state, graph membership and references, and the pin and media type enumerators.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "baseclasses/base_filter.h"
#include "platform/com_ptr.h"
#include "support/source_and_sink.h"

namespace znsshot::test {
namespace {

// Tag of a type made by VideoType, read from its format block.
BYTE TagOf(const AM_MEDIA_TYPE& mt) {
  // An empty format block reads as tag 0, so pbFormat is not touched when there is nothing behind
  // it.
  return mt.cbFormat ? mt.pbFormat[0] : 0;
}

LONG CountOf(IUnknown* object) {
  // Release returns the count left after the probe's own AddRef is undone, so the result is the
  // number of references held by others. The object must already be referenced, or this Release
  // would be the last one.
  object->AddRef();
  return static_cast<LONG>(object->Release());
}

// Each test gets one unconnected source and one unconnected sink, and the fixture owns a single
// reference to each. A test that keeps an extra reference to either past its end fails in
// TearDown.
class PinConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before the filters exist, so TearDown can demand the same number once they are gone.
    m_objectsBefore = CBaseObject::ObjectsActive();
    m_source = TestSource::Create();
    m_sink = TestSink::Create();
  }

  void TearDown() override {
    // Stop has to come before Disconnect, since a pin refuses to disconnect while its filter is
    // not stopped. Both pins are then disconnected because each connected pin holds a reference to
    // the other filter, which would keep the Release calls below from reaching zero. Results are
    // ignored, as a test may already have stopped or disconnected them.
    m_source->Stop();
    m_sink->Stop();
    m_source->Pin()->Disconnect();
    m_sink->Pin()->Disconnect();
    // Nothing else holds either filter: the last Release destroys it.
    EXPECT_EQ(0u, m_source->Release());
    EXPECT_EQ(0u, m_sink->Release());
    EXPECT_EQ(m_objectsBefore, CBaseObject::ObjectsActive());
  }

  HRESULT Connect(const AM_MEDIA_TYPE* mt = nullptr) { return m_source->Pin()->Connect(m_sink->Pin(), mt); }

  LONG m_objectsBefore = 0;
  TestSource* m_source = nullptr;
  TestSink* m_sink = nullptr;
};

struct NegotiationCase {
  const char* name;
  // Order matters in the offer lists, since the first workable type wins. An empty accept list
  // means the pin takes any type: with both accept lists empty, the sink's first offer is agreed
  // at once.
  std::vector<BYTE> sourceOffers, sourceAccepts, sinkOffers, sinkAccepts;
  bool sourceFirst;
  std::optional<BYTE> given;  // a full type handed to Connect
  bool givenPartial;          // ... or only its subtype (UYVY), as a partial type
  HRESULT result;
  BYTE agreed;  // the connection type's tag on success
};

std::vector<CMediaType> Types(const std::vector<BYTE>& tags) {
  std::vector<CMediaType> types;
  // The tag also picks the subtype: 0x82 becomes UYVY and 2 becomes YUY2. That gives the partial
  // type case something to tell candidates apart by.
  for (BYTE tag : tags) types.push_back(VideoType(tag, tag >= 0x80 ? MEDIASUBTYPE_UYVY : MEDIASUBTYPE_YUY2));
  return types;
}

class NegotiationTest : public PinConnectionTest, public ::testing::WithParamInterface<NegotiationCase> {};

TEST_P(NegotiationTest, AgreesOnTheFirstTypeBothSidesTake) {
  const NegotiationCase& c = GetParam();
  TestSourcePin* out = m_source->Pin();
  TestSinkPin* in = m_sink->Pin();
  out->m_types = {Types(c.sourceOffers), Types(c.sourceAccepts)};
  in->m_types = {Types(c.sinkOffers), Types(c.sinkAccepts)};
  out->m_bTryMyTypesFirst = c.sourceFirst;

  std::optional<CMediaType> given;
  // Uses the same 0x80 split as Types, so a given tag builds the same type as a tag in an offer
  // list.
  if (c.given) given = VideoType(*c.given, *c.given >= 0x80 ? MEDIASUBTYPE_UYVY : MEDIASUBTYPE_YUY2);
  if (c.givenPartial) {
    // Starts again from a default type and sets nothing but the subtype, leaving the rest open for
    // the candidates to fill in.
    given.emplace();
    given->SetSubtype(&MEDIASUBTYPE_UYVY);
  }
  ASSERT_EQ(c.result, Connect(given ? &*given : nullptr));
  if (FAILED(c.result)) {
    // A failed negotiation must leave neither end half connected. The agreed tag is not looked at
    // in these cases.
    EXPECT_FALSE(out->IsConnected());
    EXPECT_FALSE(in->IsConnected());
    return;
  }
  ComPtr<IPin> peer;
  ASSERT_EQ(S_OK, out->ConnectedTo(peer.Out()));
  EXPECT_EQ(static_cast<IPin*>(in), peer.Get());
  ASSERT_EQ(S_OK, in->ConnectedTo(peer.Out()));
  EXPECT_EQ(static_cast<IPin*>(out), peer.Get());

  // Both ends must report the same agreed type. The caller owns the format block that
  // ConnectionMediaType returns, hence the FreeMediaType on each pass.
  for (IPin* pin : {static_cast<IPin*>(out), static_cast<IPin*>(in)}) {
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(S_OK, pin->ConnectionMediaType(&mt));
    EXPECT_EQ(c.agreed, TagOf(mt));
    FreeMediaType(mt);
  }
}

// Two cases traced: with sink offers {1, 2} and sink accepts {2, 3}, type 1 is refused by the sink
// itself and 2 wins before the source's 3 gets its turn. With offers {1, 0x82, 0x83} and a partial
// UYVY type, 1 is YUY2 and drops out, so 0x82 is the first match. The full type 7 is in no offer
// list, yet connects when both sides accept anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, NegotiationTest,
    ::testing::Values(
        NegotiationCase{"ReceiverTypesFirst", {3}, {}, {1, 2}, {}, false, {}, false, S_OK, 1},
        NegotiationCase{"ReceiverRefusesItsOwnFirstType", {3}, {}, {1, 2}, {2, 3}, false, {}, false, S_OK, 2},
        NegotiationCase{"ThenTheConnectorsTypes", {3}, {}, {1}, {3}, false, {}, false, S_OK, 3},
        NegotiationCase{"ConnectorFirstWhenItAsks", {3}, {}, {1}, {}, true, {}, false, S_OK, 3},
        NegotiationCase{
            "PartialTypeFiltersCandidates", {}, {}, {1, 0x82, 0x83}, {}, false, {}, true, S_OK, 0x82},
        NegotiationCase{"FullTypeIsTriedAlone", {1}, {}, {1}, {}, false, 7, false, S_OK, 7},
        NegotiationCase{"FullTypeRefused", {1}, {}, {1}, {1}, false, 7, false, VFW_E_TYPE_NOT_ACCEPTED, 0},
        NegotiationCase{
            "NothingBothTake", {1}, {1}, {2}, {5}, false, {}, false, VFW_E_NO_ACCEPTABLE_TYPES, 0},
        NegotiationCase{"ConnectorTakesOnlyItsOwn", {4}, {4}, {1, 2}, {}, false, {}, false, S_OK, 4}),
    [](const ::testing::TestParamInfo<NegotiationCase>& info) { return std::string(info.param.name); });

TEST_F(PinConnectionTest, RefusesConnectionsThatCannotBe) {
  // This second source belongs to the test, not the fixture, so it must be released at the end or
  // the object count in TearDown will not match.
  TestSource* other = TestSource::Create();
  // Both pins are outputs, so the direction check fails before any type matters.
  EXPECT_EQ(VFW_E_INVALID_DIRECTION, m_source->Pin()->Connect(other->Pin(), nullptr));
  EXPECT_FALSE(m_source->Pin()->IsConnected());
  EXPECT_EQ(E_POINTER, m_source->Pin()->Connect(nullptr, nullptr));

  // Pausing the connecting filter alone is enough for Connect to be refused.
  ASSERT_EQ(S_OK, m_source->Pause());
  EXPECT_EQ(VFW_E_NOT_STOPPED, Connect());
  ASSERT_EQ(S_OK, m_source->Stop());

  ASSERT_EQ(S_OK, Connect());
  EXPECT_EQ(VFW_E_ALREADY_CONNECTED, Connect());
  // The receiving end makes this check for itself, without going through Connect. Passing the type
  // it already uses rules out the type as the cause of the refusal.
  EXPECT_EQ(VFW_E_ALREADY_CONNECTED,
            m_sink->Pin()->ReceiveConnection(other->Pin(), &m_sink->Pin()->CurrentMediaType()));
  ASSERT_EQ(S_OK, m_sink->Pause());
  EXPECT_EQ(VFW_E_NOT_STOPPED, m_sink->Pin()->Disconnect());
  ASSERT_EQ(S_OK, m_sink->Stop());
  EXPECT_EQ(S_OK, m_sink->Pin()->Disconnect());
  // Disconnecting a pin that has no connection is not an error, but S_FALSE tells it apart from a
  // real disconnect.
  EXPECT_EQ(S_FALSE, m_sink->Pin()->Disconnect());
  EXPECT_EQ(0u, other->Release());
}

TEST_F(PinConnectionTest, FailedCompletionLeavesBothEndsFree) {
  // The types are agreed by now and the sink fails at the last step, so whatever both pins have
  // already recorded must be undone.
  m_sink->Pin()->m_completeResult = VFW_E_NO_TRANSPORT;
  EXPECT_EQ(VFW_E_NO_TRANSPORT, Connect());
  for (IPin* pin : {static_cast<IPin*>(m_source->Pin()), static_cast<IPin*>(m_sink->Pin())}) {
    // A bogus non-null value, so that finding null afterwards proves ConnectedTo cleared it on
    // failure. It must not be dereferenced.
    IPin* peer = reinterpret_cast<IPin*>(0x1);
    EXPECT_EQ(VFW_E_NOT_CONNECTED, pin->ConnectedTo(&peer));
    EXPECT_EQ(nullptr, peer);
    AM_MEDIA_TYPE mt;
    // Filled with junk so the checks below prove the failing call cleared the structure. A caller
    // that frees it regardless then has no wild format pointer to free.
    std::memset(&mt, 0xcc, sizeof(mt));
    EXPECT_EQ(VFW_E_NOT_CONNECTED, pin->ConnectionMediaType(&mt));
    EXPECT_EQ(nullptr, mt.pbFormat);
    EXPECT_EQ(0u, mt.cbFormat);
  }
  EXPECT_EQ(nullptr, m_source->Pin()->Allocator());
}

TEST_F(PinConnectionTest, TakesTheDownstreamAllocatorWithItsRequirements) {
  TestSinkPin* in = m_sink->Pin();
  in->m_hasRequirements = true;
  // In field order: 3 buffers of 100 bytes, aligned to 16, with an 8 byte prefix. Four different
  // values would expose any two fields being swapped on the way to the source.
  in->m_requirements = {3, 100, 16, 8};
  ASSERT_EQ(S_OK, Connect());

  const ALLOCATOR_PROPERTIES& seen = m_source->Pin()->m_requirements;
  EXPECT_EQ(3, seen.cBuffers);
  EXPECT_EQ(100, seen.cbBuffer);
  EXPECT_EQ(16, seen.cbAlign);
  EXPECT_EQ(8, seen.cbPrefix);
  ComPtr<IMemAllocator> offered;
  ASSERT_EQ(S_OK, in->GetAllocator(offered.Out()));
  // Compares identity, not just properties: the source must use the very allocator the sink
  // offered, and the sink must have been notified of that same one.
  EXPECT_EQ(offered.Get(), m_source->Pin()->Allocator());
  EXPECT_EQ(offered.Get(), in->NotifiedAllocator());
}

TEST_F(PinConnectionTest, MakesItsOwnAllocatorWhenDownstreamHasNone) {
  TestSinkPin* in = m_sink->Pin();
  in->m_ownAllocator = false;  // and no requirements: E_NOTIMPL
  // The sink states no needs, so these values alone decide the allocator's size: 4 buffers of 640
  // bytes.
  m_source->Pin()->m_buffers = {4, 640, 1, 0};
  ASSERT_EQ(S_OK, Connect());

  IMemAllocator* allocator = m_source->Pin()->Allocator();
  ASSERT_NE(nullptr, allocator);
  EXPECT_EQ(allocator, in->NotifiedAllocator());
  EXPECT_EQ(1, m_source->Pin()->m_requirements.cbAlign);  // no requirements still means aligned to 1
  ALLOCATOR_PROPERTIES props = {};
  ASSERT_EQ(S_OK, allocator->GetProperties(&props));
  EXPECT_EQ(4, props.cBuffers);
  EXPECT_EQ(640, props.cbBuffer);
}

TEST_F(PinConnectionTest, PauseCommitsTheAllocatorAndStopDecommitsIt) {
  ASSERT_EQ(S_OK, Connect());
  TestSourcePin* out = m_source->Pin();
  IMediaSample* sample = nullptr;
  // Being connected is not enough to get a buffer, because the allocator is not committed until a
  // filter leaves the stopped state.
  EXPECT_EQ(VFW_E_NOT_COMMITTED, out->GetDeliveryBuffer(&sample, nullptr, nullptr, 0));

  // The downstream filter starts first, since a stopped input pin would answer a delivered sample
  // with VFW_E_WRONG_STATE.
  ASSERT_EQ(S_OK, m_sink->Run(0));  // from stopped, through paused
  FILTER_STATE state = State_Stopped;
  ASSERT_EQ(S_OK, m_sink->GetState(0, &state));
  EXPECT_EQ(State_Running, state);
  ASSERT_EQ(S_OK, m_source->Pause());
  ASSERT_EQ(S_OK, out->GetDeliveryBuffer(&sample, nullptr, nullptr, 0));
  EXPECT_EQ(S_OK, out->Deliver(sample));
  // Deliver does not use up the caller's reference, so it is dropped here to let the buffer go
  // back to the allocator.
  sample->Release();
  ASSERT_EQ(1u, m_sink->Pin()->Arrivals().size());

  ASSERT_EQ(S_OK, m_sink->Stop());  // the sink's stop decommits the shared allocator
  EXPECT_EQ(VFW_E_NOT_COMMITTED, out->GetDeliveryBuffer(&sample, nullptr, nullptr, 0));
  ASSERT_EQ(S_OK, m_source->Stop());
}

TEST_F(PinConnectionTest, InputRefusesSamplesWhenItMayNotTakeThem) {
  ASSERT_EQ(S_OK, Connect());
  ASSERT_EQ(S_OK, m_sink->Pause());
  ASSERT_EQ(S_OK, m_source->Pause());
  IMediaSample* sample = nullptr;
  ASSERT_EQ(S_OK, m_source->Pin()->GetDeliveryBuffer(&sample, nullptr, nullptr, 0));
  TestSinkPin* in = m_sink->Pin();

  ASSERT_EQ(S_OK, in->BeginFlush());
  // A flush is a normal interruption, so the sample is turned away with S_FALSE and not with a
  // failure code.
  EXPECT_EQ(S_FALSE, in->Receive(sample));
  ASSERT_EQ(S_OK, in->EndFlush());

  // A type the pin does not take, attached to a sample, ends the stream with an error.
  in->m_types.accepted = {VideoType(1)};
  CMediaType changed = VideoType(2);
  sample->SetMediaType(&changed);
  EXPECT_EQ(VFW_E_INVALIDMEDIATYPE, in->Receive(sample));
  // Taking the bad type off does not mend the stream: the pin remembers the error and refuses the
  // same sample with VFW_E_RUNTIME_ERROR.
  sample->SetMediaType(nullptr);
  EXPECT_EQ(VFW_E_RUNTIME_ERROR, in->Receive(sample));
  std::vector<Arrival> arrivals = in->Arrivals();
  ASSERT_FALSE(arrivals.empty());
  EXPECT_EQ(Arrival::Kind::EndOfStream, arrivals.back().kind);
  // None of the Receive calls so far may have reached the sink as a sample; the end of stream is
  // what it records last.
  for (const Arrival& a : arrivals) EXPECT_NE(Arrival::Kind::Sample, a.kind);

  ASSERT_EQ(S_OK, m_sink->Stop());
  // Once the filter has stopped, the state check answers ahead of the remembered runtime error.
  EXPECT_EQ(VFW_E_WRONG_STATE, in->Receive(sample));
  sample->Release();
}

TEST_F(PinConnectionTest, PinsAndEnumeratorsHoldOnlyTheirFiltersReferences) {
  const LONG alone = CountOf(static_cast<IBaseFilter*>(m_source));
  EXPECT_EQ(1, alone);

  // A pin's references are its filter's.
  IPin* pin = m_source->Pin();
  EXPECT_EQ(static_cast<ULONG>(alone + 1), pin->AddRef());
  EXPECT_EQ(static_cast<ULONG>(alone), pin->Release());
  PIN_INFO info = {};
  ASSERT_EQ(S_OK, pin->QueryPinInfo(&info));
  EXPECT_EQ(static_cast<IBaseFilter*>(m_source), info.pFilter);
  // QueryPinInfo hands the caller a counted filter pointer, which must be released.
  EXPECT_EQ(alone + 1, CountOf(static_cast<IBaseFilter*>(m_source)));
  info.pFilter->Release();

  ComPtr<IEnumPins> pins;
  ASSERT_EQ(S_OK, m_source->EnumPins(pins.Out()));
  ComPtr<IEnumMediaTypes> types;
  ASSERT_EQ(S_OK, pin->EnumMediaTypes(types.Out()));
  // One reference for each live enumerator, so the filter cannot vanish while either is in use.
  EXPECT_EQ(alone + 2, CountOf(static_cast<IBaseFilter*>(m_source)));
  pins.Reset();
  types.Reset();
  EXPECT_EQ(alone, CountOf(static_cast<IBaseFilter*>(m_source)));

  // Connected, each filter is held by the other's pin (the output pin holds the input's IPin and
  // IMemInputPin); disconnected, by nobody.
  ASSERT_EQ(S_OK, Connect());
  EXPECT_EQ(alone + 1, CountOf(static_cast<IBaseFilter*>(m_source)));
  EXPECT_EQ(alone + 2, CountOf(static_cast<IBaseFilter*>(m_sink)));
  m_source->Pin()->Disconnect();
  m_sink->Pin()->Disconnect();
  EXPECT_EQ(alone, CountOf(static_cast<IBaseFilter*>(m_source)));
  EXPECT_EQ(alone, CountOf(static_cast<IBaseFilter*>(m_sink)));
}

TEST_F(PinConnectionTest, PinInformation) {
  IPin* pin = m_sink->Pin();
  LPWSTR id = nullptr;
  ASSERT_EQ(S_OK, pin->QueryId(&id));
  // Three characters take in the terminator, so a longer name that merely starts with "In" would
  // fail.
  EXPECT_EQ(0, std::memcmp(L"In", id, 3 * sizeof(WCHAR)));
  CoTaskMemFree(id);
  PIN_DIRECTION dir = PINDIR_OUTPUT;
  ASSERT_EQ(S_OK, pin->QueryDirection(&dir));
  EXPECT_EQ(PINDIR_INPUT, dir);
  EXPECT_EQ(E_NOTIMPL, pin->QueryInternalConnections(nullptr, nullptr));

  m_sink->Pin()->m_types.accepted = {VideoType(1)};
  CMediaType good = VideoType(1);
  CMediaType bad = VideoType(2);
  EXPECT_EQ(S_OK, pin->QueryAccept(&good));
  // S_FALSE passes a SUCCEEDED test, so callers of QueryAccept must compare with S_OK.
  EXPECT_EQ(S_FALSE, pin->QueryAccept(&bad));

  ComPtr<IPin> found;
  ASSERT_EQ(S_OK, m_sink->FindPin(L"In", found.Out()));
  EXPECT_EQ(pin, found.Get());
  EXPECT_EQ(VFW_E_NOT_FOUND, m_sink->FindPin(L"Out", found.Out()));
  EXPECT_EQ(nullptr, found.Get());

  CLSID clsid = GUID_NULL;
  ASSERT_EQ(S_OK, m_sink->GetClassID(&clsid));
  EXPECT_FALSE(IsEqualGUID(GUID_NULL, clsid));
}

TEST_F(PinConnectionTest, EnumPinsFollowsThePinsUntilTheyChange) {
  ComPtr<IEnumPins> pins;
  ASSERT_EQ(S_OK, m_source->EnumPins(pins.Out()));
  IPin* got[2] = {};
  ULONG fetched = 9;
  // Asking for more than one pin without a place for the count is refused, as the caller could not
  // tell how many entries were filled.
  EXPECT_EQ(E_INVALIDARG, pins->Next(2, got, nullptr));
  // The source has one pin, so a request for two yields one and S_FALSE. Each pin returned carries
  // a reference the caller must release.
  EXPECT_EQ(S_FALSE, pins->Next(2, got, &fetched));
  ASSERT_EQ(1u, fetched);
  EXPECT_EQ(static_cast<IPin*>(m_source->Pin()), got[0]);
  got[0]->Release();
  EXPECT_EQ(S_FALSE, pins->Next(1, got, &fetched));
  EXPECT_EQ(0u, fetched);

  ASSERT_EQ(S_OK, pins->Reset());
  ComPtr<IEnumPins> clone;
  ASSERT_EQ(S_OK, pins->Clone(clone.Out()));
  EXPECT_EQ(S_OK, clone->Skip(1));
  EXPECT_EQ(S_FALSE, clone->Skip(1));
  EXPECT_EQ(S_OK, pins->Next(1, got, nullptr));  // the clone's position is its own
  got[0]->Release();

  // A version change makes the existing enumerator stale: Next, Skip and Clone all fail until
  // Reset brings it up to date.
  m_source->IncrementPinVersion();
  EXPECT_EQ(VFW_E_ENUM_OUT_OF_SYNC, pins->Next(1, got, &fetched));
  EXPECT_EQ(VFW_E_ENUM_OUT_OF_SYNC, pins->Skip(1));
  EXPECT_EQ(VFW_E_ENUM_OUT_OF_SYNC, pins->Clone(clone.Out()));
  ASSERT_EQ(S_OK, pins->Reset());
  EXPECT_EQ(S_OK, pins->Next(1, got, &fetched));
  got[0]->Release();
}

TEST_F(PinConnectionTest, EnumMediaTypesHandsOutCopiesOfThePinsTypes) {
  m_source->Pin()->m_types.offered = Types({1, 2, 3});
  ComPtr<IEnumMediaTypes> types;
  ASSERT_EQ(S_OK, m_source->Pin()->EnumMediaTypes(types.Out()));
  AM_MEDIA_TYPE* got[3] = {};
  ULONG fetched = 0;
  ASSERT_EQ(S_OK, types->Next(2, got, &fetched));
  ASSERT_EQ(2u, fetched);
  EXPECT_EQ(1, TagOf(*got[0]));
  EXPECT_EQ(2, TagOf(*got[1]));
  // Different format pointers show that the block itself was copied, so deleting the result leaves
  // the pin's own type intact.
  EXPECT_NE(m_source->Pin()->m_types.offered[0].pbFormat, got[0]->pbFormat);
  DeleteMediaType(got[0]);
  DeleteMediaType(got[1]);

  // Two of the three types are already taken, so skipping two runs past the end. The position
  // stays at the end, and the following Next finds nothing.
  EXPECT_EQ(S_FALSE, types->Skip(2));
  EXPECT_EQ(S_FALSE, types->Next(1, got, &fetched));
  EXPECT_EQ(0u, fetched);

  ASSERT_EQ(S_OK, types->Reset());
  ASSERT_EQ(S_OK, types->Skip(2));
  ComPtr<IEnumMediaTypes> clone;
  // The clone starts where the original stands, after two skipped types, so its first result is
  // tag 3.
  ASSERT_EQ(S_OK, types->Clone(clone.Out()));
  ASSERT_EQ(S_OK, clone->Next(1, got, nullptr));
  EXPECT_EQ(3, TagOf(*got[0]));
  DeleteMediaType(got[0]);

  m_source->Pin()->IncrementTypeVersion();
  EXPECT_EQ(VFW_E_ENUM_OUT_OF_SYNC, types->Next(1, got, &fetched));
  ASSERT_EQ(S_OK, types->Reset());
  ASSERT_EQ(S_OK, types->Next(1, got, nullptr));
  DeleteMediaType(got[0]);
}

// A graph that holds nothing of its own: it counts its references and the events it is sent.
class FakeGraph final : public IFilterGraph, public IMediaEventSink {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    // Both bases derive from IUnknown, so a request for it is answered through IFilterGraph every
    // time, keeping object identity stable.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFilterGraph)) {
      *ppv = static_cast<IFilterGraph*>(this);
    } else if (IsEqualIID(riid, IID_IMediaEventSink)) {
      *ppv = static_cast<IMediaEventSink*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_cRef); }
  // Counts without ever deleting, because the test keeps the graph on the stack.
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--m_cRef); }
  STDMETHODIMP AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  STDMETHODIMP FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  STDMETHODIMP ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP Reconnect(IPin* pin) override {
    m_reconnected = pin;
    return S_OK;
  }
  STDMETHODIMP Disconnect(IPin*) override { return E_NOTIMPL; }
  STDMETHODIMP SetDefaultSyncSource() override { return E_NOTIMPL; }
  STDMETHODIMP Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override {
    m_code = code;
    m_param2 = param2;
    return S_OK;
  }

  // Starts at 1 for the test's own reference, so any other value shows that someone else holds the
  // graph.
  LONG m_cRef = 1;
  IPin* m_reconnected = nullptr;
  LONG m_code = -1;
  LONG_PTR m_param2 = -1;
};

TEST_F(PinConnectionTest, JoinsAGraphWithoutHoldingIt) {
  FakeGraph graph;
  EXPECT_EQ(E_NOTIMPL, m_source->NotifyEvent(EC_COMPLETE, S_OK, 0));  // no graph yet
  ASSERT_EQ(S_OK, m_source->JoinFilterGraph(&graph, L"Source"));
  // The count has not moved, so the filter keeps an uncounted pointer. A real graph holds its
  // filters, and a counted pointer back would form a cycle. The filter must therefore leave the
  // graph before the graph goes away.
  EXPECT_EQ(1, graph.m_cRef);

  FILTER_INFO info = {};
  ASSERT_EQ(S_OK, m_source->QueryFilterInfo(&info));
  EXPECT_EQ(0, std::memcmp(L"Source", info.achName, 7 * sizeof(WCHAR)));
  EXPECT_EQ(static_cast<IFilterGraph*>(&graph), info.pGraph);
  EXPECT_EQ(2, graph.m_cRef);  // the caller's reference in the info
  info.pGraph->Release();

  // End of stream names the filter that sends it.
  ASSERT_EQ(S_OK, m_source->NotifyEvent(EC_COMPLETE, S_OK, 0));
  EXPECT_EQ(EC_COMPLETE, graph.m_code);
  // The event was sent with 0 as its last parameter; the filter put its own IBaseFilter pointer
  // there.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(m_source)), graph.m_param2);
  ASSERT_EQ(S_OK, m_source->ReconnectPin(m_source->Pin(), nullptr));
  EXPECT_EQ(static_cast<IPin*>(m_source->Pin()), graph.m_reconnected);

  // A null graph means leaving: the name is cleared as well, and reconnecting through the graph is
  // no longer possible.
  ASSERT_EQ(S_OK, m_source->JoinFilterGraph(nullptr, nullptr));
  ASSERT_EQ(S_OK, m_source->QueryFilterInfo(&info));
  EXPECT_EQ(0, info.achName[0]);
  EXPECT_EQ(nullptr, info.pGraph);
  EXPECT_EQ(1, graph.m_cRef);
  EXPECT_EQ(VFW_E_NOT_IN_GRAPH, m_source->ReconnectPin(m_source->Pin(), nullptr));
}

}  // namespace
}  // namespace znsshot::test
