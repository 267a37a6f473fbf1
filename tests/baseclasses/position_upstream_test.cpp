// position_upstream_test.cpp: CPositionPassThru against upstream pins that a graph of ours does not
// have: one with IMediaPosition of its own, one that counts in frames, one with neither.
#include "baseclasses/position_pass_through.h"

#include <gtest/gtest.h>

namespace znsshot::test {
namespace {

// Runs a CPositionPassThru against hand-written COM stubs instead of a graph. The fixture gives it
// m_input as its own pin; that pin's ConnectedTo leads to m_peer, whose QueryInterface offers
// whichever positioning stubs the test has plugged in. Setters store their values in public
// members, so a test can see which interface was reached and with what number. The stubs live on
// the stack or in the fixture and never delete themselves, and only StubPin really counts
// references, which TearDown checks.
constexpr LONGLONG kFrame = 400000;  // 25 frames per second

// Upstream positions as IMediaPosition sees them, recorded as they are set.
class UpstreamPosition final : public IMediaPosition {
 public:
  // Nothing is reached through this object's own QueryInterface; StubPin hands out the pointer.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return E_NOINTERFACE; }
  // Fixed counts are enough, because the test's stack frame owns the object and a Release never
  // destroys it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // The comma operator stores the value first and then returns S_OK; the other one-line getters
  // and setters work the same way.
  STDMETHODIMP get_Duration(REFTIME* length) override { return *length = 12.5, S_OK; }
  STDMETHODIMP put_CurrentPosition(REFTIME time) override { return m_current = time, S_OK; }
  STDMETHODIMP get_CurrentPosition(REFTIME* time) override { return *time = m_current, S_OK; }
  // Refuses on purpose, while FrameSeeking does have a stop position, so a test can tell a
  // passed-on refusal from a fallback to the other interface.
  STDMETHODIMP get_StopTime(REFTIME* time) override { return E_NOTIMPL; }
  STDMETHODIMP put_StopTime(REFTIME time) override { return E_NOTIMPL; }
  STDMETHODIMP get_PrerollTime(REFTIME* time) override { return E_NOTIMPL; }
  STDMETHODIMP put_PrerollTime(REFTIME time) override { return m_preroll = time, S_OK; }
  STDMETHODIMP put_Rate(double rate) override { return E_NOTIMPL; }
  STDMETHODIMP get_Rate(double* rate) override { return E_NOTIMPL; }
  STDMETHODIMP CanSeekForward(LONG* can) override { return *can = 0, S_OK; }
  STDMETHODIMP CanSeekBackward(LONG* can) override { return E_NOTIMPL; }
  REFTIME m_current = 0;
  REFTIME m_preroll = 0;
};

// Upstream seeking in TIME_FORMAT_FRAME: every value it takes or gives is a frame number.
class FrameSeeking final : public IMediaSeeking {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // Only the forward bit is set, so the forward and backward questions must get different answers.
  STDMETHODIMP GetCapabilities(DWORD* caps) override { return *caps = AM_SEEKING_CanSeekForwards, S_OK; }
  STDMETHODIMP CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP IsFormatSupported(const GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTimeFormat(GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsUsingTimeFormat(const GUID* format) override {
    // S_FALSE is a success code that means no, so a caller has to compare with S_OK and not use
    // SUCCEEDED.
    return IsEqualGUID(*format, TIME_FORMAT_FRAME) ? S_OK : S_FALSE;
  }
  STDMETHODIMP SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDuration(LONGLONG* duration) override { return *duration = 250, S_OK; }
  STDMETHODIMP GetStopPosition(LONGLONG* stop) override { return *stop = m_stop, S_OK; }
  STDMETHODIMP GetCurrentPosition(LONGLONG* current) override { return *current = m_current, S_OK; }
  // Frames to reference time and back; NULL stands for the format in use, frames.
  STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) override {
    // A null format leaves its flag false and so counts as frames. With 400000 units to a frame,
    // 100 frames become 40000000 units, or 4 seconds, and 60000000 units become frame 150. The way
    // back to frames truncates: 59999999 units would give 149.
    const bool toTime = targetFormat && IsEqualGUID(*targetFormat, TIME_FORMAT_MEDIA_TIME);
    const bool fromTime = sourceFormat && IsEqualGUID(*sourceFormat, TIME_FORMAT_MEDIA_TIME);
    // Equal flags mean time to time or frames to frames, neither of which this stub converts.
    if (toTime == fromTime) return E_INVALIDARG;
    *target = toTime ? source * kFrame : source / kFrame;
    return S_OK;
  }
  STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override {
    // The flags are compared whole, so a position is stored only for plain absolute positioning. A
    // call that sets just the stop leaves m_current as it was, and the reverse.
    if (currentFlags == AM_SEEKING_AbsolutePositioning) m_current = *current;
    if (stopFlags == AM_SEEKING_AbsolutePositioning) m_stop = *stop;
    return S_OK;
  }
  STDMETHODIMP GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetRate(double) override { return E_NOTIMPL; }
  STDMETHODIMP GetRate(double*) override { return E_NOTIMPL; }
  // Five frames are 2000000 units, which the pass-through has to report as 0.2 seconds.
  STDMETHODIMP GetPreroll(LONGLONG* preroll) override { return *preroll = 5, S_OK; }
  LONGLONG m_current = 0;
  LONGLONG m_stop = 250;
};

// A pin that answers only what the pass-through asks: its peer (ConnectedTo) and, as a peer, the
// positioning interfaces it was given.
class StubPin final : public IPin {
 public:
  // Returns the plugged-in pointer without AddRef, which works because both positioning stubs
  // ignore their counts. An interface that was not plugged in is null and gives E_NOINTERFACE.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IMediaPosition)) *ppv = m_position;
    if (IsEqualIID(riid, IID_IMediaSeeking)) *ppv = m_seeking;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  // Reaching zero deletes nothing; the count exists only to be compared in TearDown.
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
  STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP Disconnect() override { return E_NOTIMPL; }
  STDMETHODIMP ConnectedTo(IPin** pin) override {
    *pin = m_peer;
    if (!m_peer) return VFW_E_NOT_CONNECTED;
    // The caller owns this reference, and one that is not released shows up as a count above 1 in
    // TearDown.
    m_peer->AddRef();
    return S_OK;
  }
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryDirection(PIN_DIRECTION*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryId(LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
  STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EndOfStream() override { return E_NOTIMPL; }
  STDMETHODIMP BeginFlush() override { return E_NOTIMPL; }
  STDMETHODIMP EndFlush() override { return E_NOTIMPL; }
  STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return E_NOTIMPL; }

  IPin* m_peer = nullptr;
  IMediaPosition* m_position = nullptr;
  IMediaSeeking* m_seeking = nullptr;
  // The starting 1 stands for the fixture, so a balanced test ends at 1 again.
  LONG m_refs = 1;
};

class PositionUpstreamTest : public testing::Test {
 protected:
  // Runs after m_position has been constructed, so the pass-through can find this peer only by
  // asking its pin later.
  void SetUp() override { m_input.m_peer = &m_peer; }
  // Every reference the pass-through took on the peer was given back.
  void TearDown() override { EXPECT_EQ(m_peer.m_refs, 1); }

  StubPin m_peer;
  StubPin m_input;
  HRESULT m_created = S_OK;
  // Declared last because members are initialised in order of declaration and this one is given
  // the addresses of m_created and m_input. It is also destroyed first, while both pins still
  // exist. The null owner makes it a standalone object.
  CPositionPassThru m_position{TEXT("position under test"), nullptr, &m_created, &m_input};
};

TEST_F(PositionUpstreamTest, AnUpstreamIMediaPositionIsAskedFirstAndAnsweredAsItIs) {
  UpstreamPosition upstream;
  FrameSeeking seeking;
  m_peer.m_position = &upstream;
  // Both interfaces are offered at once, so the results below show which one is preferred.
  m_peer.m_seeking = &seeking;
  REFTIME seconds = 0;
  EXPECT_EQ(m_position.get_Duration(&seconds), S_OK);
  EXPECT_EQ(seconds, 12.5);
  EXPECT_EQ(m_position.put_CurrentPosition(3.25), S_OK);
  EXPECT_EQ(upstream.m_current, 3.25);
  EXPECT_EQ(seeking.m_current, 0);  // the seeking interface was left alone
  // Even where IMediaSeeking could not: a preroll to set.
  EXPECT_EQ(m_position.put_PrerollTime(0.75), S_OK);
  EXPECT_EQ(upstream.m_preroll, 0.75);
  LONG can = -1;
  EXPECT_EQ(m_position.CanSeekForward(&can), S_OK);
  EXPECT_EQ(can, 0);
  // The refusal is final: the seeking stub would have had a stop of 250 frames to give, but it is
  // not asked.
  EXPECT_EQ(m_position.get_StopTime(&seconds), E_NOTIMPL);
}

TEST_F(PositionUpstreamTest, AnUpstreamCountingFramesIsConvertedBothWays) {
  FrameSeeking seeking;
  m_peer.m_seeking = &seeking;
  REFTIME seconds = 0;
  EXPECT_EQ(m_position.get_Duration(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 10.0);  // 250 frames at 25 per second
  EXPECT_EQ(m_position.get_PrerollTime(&seconds), S_OK);
  // 5 frames of 400000 units are 2000000 units, and 10000000 units make a second.
  EXPECT_DOUBLE_EQ(seconds, 0.2);
  EXPECT_EQ(m_position.put_CurrentPosition(4.0), S_OK);
  // 4.0 seconds are 40000000 units, and divided by 400000 that is frame 100.
  EXPECT_EQ(seeking.m_current, 100);
  EXPECT_EQ(m_position.put_StopTime(6.0), S_OK);
  // 6.0 seconds are 60000000 units, or frame 150. Frame 100 stays in m_current, as the next query
  // shows.
  EXPECT_EQ(seeking.m_stop, 150);
  EXPECT_EQ(m_position.get_CurrentPosition(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, 4.0);
  LONG can = 0;
  EXPECT_EQ(m_position.CanSeekForward(&can), S_OK);
  EXPECT_EQ(can, -1);  // OATRUE
  EXPECT_EQ(m_position.CanSeekBackward(&can), S_OK);
  EXPECT_EQ(can, 0);  // OAFALSE
}

TEST_F(PositionUpstreamTest, AnUpstreamPinThatCannotSeekOrNoPeerAtAllIsSaidSo) {
  REFTIME seconds = 0;
  // The peer exists but offers neither interface, which gives a different error from having no
  // peer.
  EXPECT_EQ(m_position.get_Duration(&seconds), E_NOTIMPL);
  EXPECT_EQ(m_position.put_Rate(1.0), E_NOTIMPL);
  // Taking the peer away between two calls changes the answer, so the pass-through must look it up
  // anew for the second one.
  m_input.m_peer = nullptr;
  EXPECT_EQ(m_position.get_Duration(&seconds), VFW_E_NOT_CONNECTED);
}

}  // namespace
}  // namespace znsshot::test
