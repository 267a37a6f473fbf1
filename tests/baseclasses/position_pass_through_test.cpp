// position_pass_through_test.cpp: IMediaPosition on the transform's output pin, through source ->
// pass-through transform -> null renderer, reaching the source's IMediaSeeking.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/runner_graph_fixture.h"

namespace znsshot::test {
namespace {

using graph::StreamRecord;
using Kind = StreamRecord::Kind;

// Checks positioning in seconds on a transform's output pin inside a whole graph. SetUp builds the
// graph for 90 frames and fetches the position interface while the pins are still unconnected;
// tests that need an upstream source call ConnectAll first. Expected values are frame counts
// turned into seconds by SecondsOf. They are compared with what the position interface answers,
// with the source's own seeking interface and, once the graph runs, with what the renderer
// recorded.
constexpr LONG kFrames = 90;
constexpr REFERENCE_TIME kFrame = CountingFrameGenerator::kFrameDuration;
constexpr DWORD kWaitMs = 10000;
constexpr LONG kOaTrue = -1;

REFTIME SecondsOf(LONG frames) {
  // The product is an exact integer count of 100 ns units, so the only rounding is in the one
  // division.
  return static_cast<REFTIME>(frames * kFrame) / 10000000.0;
}

class PositionPassThroughTest : public RunnerGraphTest {
 protected:
  void SetUp() override {
    // A fatal failure inside Build ends SetUp here, before m_filterOut is used.
    ASSERT_NO_FATAL_FAILURE(Build({{64, 32}}, kFrames));
    ASSERT_EQ(m_filterOut->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_position)), S_OK);
  }

  void TearDown() override {
    // Null if SetUp stopped early. The reference counts on the pin itself, so it goes back before
    // the base class takes the graph down.
    if (m_position != nullptr) m_position->Release();
    RunnerGraphTest::TearDown();
  }

  IMediaPosition* m_position = nullptr;
};

TEST_F(PositionPassThroughTest, IsThePinsOwnInterfaceWithAnIDispatchThatHasNoTypeLibrary) {
  // COM identity: IDispatch and IUnknown from the position object are the pin's.
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(m_position->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  IUnknown* fromPosition = nullptr;
  IUnknown* fromPin = nullptr;
  ASSERT_EQ(m_position->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromPosition)), S_OK);
  ASSERT_EQ(m_filterOut->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromPin)), S_OK);
  EXPECT_EQ(fromPosition, fromPin);
  IPin* pin = nullptr;
  // Going from IDispatch to the pin's own interface shows that the position object delegates its
  // queries to the pin.
  ASSERT_EQ(dispatch->QueryInterface(IID_IPin, reinterpret_cast<void**>(&pin)), S_OK);
  EXPECT_EQ(pin, m_filterOut);

  UINT count = 99;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // Starts as a pointer that is not null, so the check below proves that the failing call cleared
  // it.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
  EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"Duration");
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
  EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  // One Release for each of the four successful QueryInterface calls above.
  for (IUnknown* object :
       {static_cast<IUnknown*>(dispatch), fromPosition, fromPin, static_cast<IUnknown*>(pin)})
    object->Release();
}

TEST_F(PositionPassThroughTest, WithoutAnUpstreamPinThereIsNothingToAsk) {
  REFTIME seconds = -1;
  EXPECT_EQ(m_position->get_Duration(&seconds), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(m_position->put_CurrentPosition(1.0), VFW_E_NOT_CONNECTED);
  // The null pointer is reported even though the pin is unconnected, so the argument is checked
  // before the peer is looked up.
  EXPECT_EQ(m_position->get_Duration(nullptr), E_POINTER);
}

TEST_F(PositionPassThroughTest, AnswersInSecondsFromTheSourcesSeeking) {
  ConnectAll();
  REFTIME seconds = 0;
  EXPECT_EQ(m_position->get_Duration(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, SecondsOf(kFrames));
  // No stop was set yet, so the stop time equals the full duration.
  EXPECT_EQ(m_position->get_StopTime(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, SecondsOf(kFrames));
  EXPECT_EQ(m_position->get_PrerollTime(&seconds), S_OK);
  EXPECT_EQ(seconds, 0.0);
  LONG can = 0;
  EXPECT_EQ(m_position->CanSeekForward(&can), S_OK);
  EXPECT_EQ(can, kOaTrue);
  EXPECT_EQ(m_position->CanSeekBackward(&can), S_OK);
  EXPECT_EQ(can, kOaTrue);
  // IMediaSeeking has no way to set a preroll.
  EXPECT_EQ(m_position->put_PrerollTime(0.5), E_NOTIMPL);

  EXPECT_EQ(m_position->put_Rate(2.0), S_OK);
  double rate = 0;
  EXPECT_EQ(m_position->get_Rate(&rate), S_OK);
  EXPECT_EQ(rate, 2.0);
  // Asks the source directly, which proves that the rate reached it and was not just remembered by
  // the pin.
  IMediaSeeking* seeking = nullptr;
  ASSERT_EQ(m_sourceOut->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
  EXPECT_EQ(seeking->GetRate(&rate), S_OK);
  EXPECT_EQ(rate, 2.0);
  // The source's refusal comes back as it is.
  EXPECT_EQ(m_position->put_Rate(-1.0), E_INVALIDARG);

  // Seconds become reference times without losing a unit to binary rounding.
  EXPECT_EQ(m_position->put_StopTime(SecondsOf(70)), S_OK);
  EXPECT_EQ(m_position->put_CurrentPosition(SecondsOf(13)), S_OK);
  LONGLONG current = 0;
  LONGLONG stop = 0;
  EXPECT_EQ(seeking->GetPositions(&current, &stop), S_OK);
  // An exact integer comparison: a conversion that cut off a fraction instead of rounding could
  // land one unit short and fail.
  EXPECT_EQ(current, 13 * kFrame);
  EXPECT_EQ(stop, 70 * kFrame);
  EXPECT_EQ(m_position->get_CurrentPosition(&seconds), S_OK);
  EXPECT_DOUBLE_EQ(seconds, SecondsOf(13));
  seeking->Release();
}

TEST_F(PositionPassThroughTest, SeekingARunningGraphRestartsTheStreamAtTheNewPosition) {
  ConnectAll();
  ASSERT_EQ(m_runner->Run(), S_OK);
  // The first run plays to its end, so each seek below has to restart a stream that has already
  // finished.
  ASSERT_EQ(m_runner->WaitForCompletion(kWaitMs), S_OK);
  struct Case {
    LONG first;
    LONG stop;  // first frame not played
  } cases[] = {{40, 60}, {5, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seek to frame " << c.first);
    // Removes the records of the previous pass, so the segment found below belongs to this seek.
    m_renderer->ClearRecords();
    // A new stop alone changes the running stream's end; the new position restarts it.
    ASSERT_EQ(m_position->put_StopTime(SecondsOf(c.stop)), S_OK);
    ASSERT_EQ(m_position->put_CurrentPosition(SecondsOf(c.first)), S_OK);
    ASSERT_TRUE(m_renderer->WaitForEndOfStream(kWaitMs));
    std::vector<StreamRecord> records = m_renderer->Records();
    auto segment = std::find_if(records.begin(), records.end(),
                                [](const StreamRecord& r) { return r.kind == Kind::NewSegment; });
    ASSERT_NE(segment, records.end());
    EXPECT_EQ(segment->segmentStart, c.first * kFrame);
    EXPECT_EQ(segment->segmentStop, c.stop * kFrame);
    std::vector<LONGLONG> mediaStarts;
    for (auto r = segment; r != records.end(); ++r) {
      if (r->kind == Kind::Sample) mediaStarts.push_back(r->mediaStart);
    }
    // The stop frame is excluded: seeking to 40 with stop 60 gives 20 samples with media starts 40
    // to 59, and 5 with stop 12 gives 7, from 5 to 11. The second case also seeks backwards.
    ASSERT_EQ(mediaStarts.size(), size_t(c.stop - c.first));
    EXPECT_EQ(mediaStarts.front(), c.first);
    EXPECT_EQ(mediaStarts.back(), c.stop - 1);
    REFTIME current = 0;
    EXPECT_EQ(m_position->get_CurrentPosition(&current), S_OK);
    EXPECT_DOUBLE_EQ(current, SecondsOf(c.stop - 1));  // the last frame delivered
  }
  EXPECT_EQ(m_runner->Stop(), S_OK);
}

}  // namespace
}  // namespace znsshot::test
