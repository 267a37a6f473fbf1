// history_requests_test.cpp: pool mode: the one-way switch through IZNSShot4, SnapShot4 by media
// time, end of stream, flushes, the history's settings, and the other interfaces of the filter.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "filter_graph.h"
#include "log/dump_message.h"
#include "support/expected_picture.h"

namespace znsshot::test {
namespace {

// Runs the filter's history of frames on a 16 x 8 YUY2 stream that each test pushes by hand.
// Asking for IID_IZNSShot4 is itself the switch to pool mode, so a test makes that query before it
// pushes what SnapShot4 should find by media time. Requests that must wait run on a second thread;
// the log tells the test when the wait is reached, and only then does it push, abort or destroy
// the graph. The remaining tests cover interface identity, aggregation and the property page.
constexpr LONG kWidth = 16;
constexpr LONG kHeight = 8;

// True once a request waits for the history's first frame (the log must be on). From outside, a
// waiting request and one not yet begun look the same, neither has returned; the history marks the
// moment only by its log line, just before the wait, and a frame or signal that comes between the
// line and the wait still ends it.
bool WaitUntilARequestWaits(const DebugCapture& capture) {
  return WaitForLog(capture, "[ZNSShotBufferPool][_waitBufferReady] IN\n");
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { m_graph.Start(Yuy2Type(kWidth, kHeight)); }
  // The query does the switching, so a bare pool() whose result is dropped is there for its
  // effect. SnapShot4 below goes through it too, which means that the helper also puts a classic
  // filter into pool mode.
  IZNSShot4* pool() { return m_graph.As<IZNSShot4>(IID_IZNSShot4); }
  HRESULT SnapShot4(REFERENCE_TIME time, LONG width = kWidth, LONG height = kHeight) {
    // Three bytes a pixel without row padding, 16 x 8 x 3 = 384 bytes. The 0xCD fill is renewed
    // for each request, so a picture left over from an earlier one cannot pass for a new one, and
    // a failed request can be shown to have written nothing.
    m_pixels.assign(static_cast<size_t>(width * height * 3), 0xCD);
    BITMAP bitmap = {};
    bitmap.bmBits = m_pixels.data();
    return pool()->SnapShot4(&bitmap, width, height, time);
  }
  std::vector<BYTE> Expected(const std::vector<BYTE>& frame) {
    return ExpectedPicture(frame, kWidth, kHeight, kWidth, kHeight, 3);
  }
  FilterGraph m_graph;
  std::vector<BYTE> m_pixels;
  // The two frames differ in their last argument, so that comparing a picture with Expected tells
  // which of them was taken.
  const std::vector<BYTE> m_first = Yuy2Frame(kWidth, kHeight, 1);
  const std::vector<BYTE> m_second = Yuy2Frame(kWidth, kHeight, 2);
};

TEST_F(HistoryTest, PicksTheFrameWhoseIntervalHoldsTheTimeOrTheNextOne) {
  ASSERT_EQ(pool()->SetSnapShotBufferMaxSize(2), S_OK);
  ASSERT_EQ(pool()->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_second, 40, 80), S_OK);
  // 40 is both the end of the first interval and the start of the second; the second frame wins,
  // so an interval holds its start but not its end.
  ASSERT_EQ(SnapShot4(40), S_OK);
  EXPECT_EQ(m_pixels, Expected(m_second));
  // A time before every stored frame has no interval around it and gets the next frame, here the
  // one that starts at 0.
  ASSERT_EQ(SnapShot4(-10), S_OK);
  EXPECT_EQ(m_pixels, Expected(m_first));
  EXPECT_EQ(pool()->WaitSnapShotBufferReady(), S_OK);  // at once: frames are held
}

// Reductions of 4 rows a picture row and more convert only the rows they read; every size gets the
// picture of the whole frame.
TEST_F(HistoryTest, PicturesOfEverySizeAreThoseOfTheWholeFrame) {
  ASSERT_EQ(pool()->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  struct Size {
    LONG width, height;
  };
  // From 8 source rows, heights 2 and 1 give 4 and 8 rows a picture row and take the partial
  // conversion; 3 gives fewer than 4, 17 enlarges, and the last size is the frame's own.
  const Size sizes[] = {{4, 2}, {3, 1}, {16, 1}, {5, 3}, {32, 17}, {kWidth, kHeight}};
  for (const Size& size : sizes) {
    ASSERT_EQ(SnapShot4(0, size.width, size.height), S_OK);
    EXPECT_EQ(m_pixels, ExpectedPicture(m_first, kWidth, kHeight, size.width, size.height, 3))
        << size.width << "x" << size.height;
  }
}

// A history of a billion frames is set at once and keeps frames as any other.
TEST_F(HistoryTest, HugeHistorySizeKeepsFramesAsUsual) {
  // A billion frames of 16 x 8 x 2 = 256 bytes would come to 256 GB, so the size has to act as a
  // limit and not as memory taken in advance.
  ASSERT_EQ(pool()->SetSnapShotBufferMaxSize(1000000000), S_OK);
  ASSERT_EQ(pool()->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_second, 40, 80), S_OK);
  ASSERT_EQ(SnapShot4(10), S_OK);
  EXPECT_EQ(m_pixels, Expected(m_first));
  ASSERT_EQ(SnapShot4(50), S_OK);
  EXPECT_EQ(m_pixels, Expected(m_second));
}

TEST_F(HistoryTest, EndOfStreamWithAnEmptyHistoryFailsAtOnce) {
  pool();
  ASSERT_EQ(m_graph.source()->Pin()->DeliverEndOfStream(), S_OK);
  const DWORD begin = timeGetTime();
  EXPECT_EQ(SnapShot4(0), E_OUTOFMEMORY);
  // The bound tells the end of stream from a timeout: without it, a request on an empty history
  // waits about half a minute, as HistorySlowTest measures.
  EXPECT_LT(timeGetTime() - begin, 1000u);
  EXPECT_EQ(m_pixels, std::vector<BYTE>(m_pixels.size(), 0xCD));
}

TEST_F(HistoryTest, EndOfStreamStillCountsAfterTheGraphStopped) {
  pool();
  ASSERT_EQ(m_graph.source()->Pin()->DeliverEndOfStream(), S_OK);
  // Stopping must not lower the end-of-stream flag, or the request below would wait for a frame
  // that a stopped graph cannot bring.
  ASSERT_EQ(m_graph.Stop(), S_OK);
  const DWORD begin = timeGetTime();
  EXPECT_EQ(SnapShot4(0), E_OUTOFMEMORY);
  EXPECT_LT(timeGetTime() - begin, 1000u);
}

TEST_F(HistoryTest, EndOfStreamFlagLastsUntilTheNextSample) {
  DebugCapture capture;
  g_bDumpMsg = TRUE;
  pool();
  ASSERT_EQ(m_graph.source()->Pin()->DeliverEndOfStream(), S_OK);
  // The result does not matter here; the call is made for its log line and because it raises the
  // request that gets the next sample stored without keep-buffer.
  SnapShot4(0);
  EXPECT_NE(capture.text().find("[ZNSShot][SnapShot4] EOS:1 \n"), std::string::npos);
  // SnapShot4 raised the request: the next sample is stored and lowers the flag.
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  // Drops the EOS:1 line, so that the search below sees only what the second request logs.
  capture.clear();
  EXPECT_EQ(SnapShot4(0), S_OK);
  g_bDumpMsg = FALSE;
  EXPECT_NE(capture.text().find("[ZNSShot][SnapShot4] EOS:0 \n"), std::string::npos);
  EXPECT_EQ(m_pixels, Expected(m_first));
}

TEST_F(HistoryTest, WaitingRequestEndsWithTheFirstStoredFrame) {
  DebugCapture capture;
  g_bDumpMsg = TRUE;
  // Fetched before the thread starts, so the filter is already in pool mode when the request
  // begins.
  IZNSShot4* shot = pool();
  auto request = std::async(std::launch::async, [&] {
    std::vector<BYTE> picture(kWidth * kHeight * 3);
    BITMAP bitmap = {};
    bitmap.bmBits = picture.data();
    const HRESULT hr = shot->SnapShot4(&bitmap, kWidth, kHeight, 0);
    return std::make_pair(hr, picture);
  });
  // Pushing earlier could let the request find a frame already stored, and the wake-up would go
  // untested. If this assertion fails, the future's destructor still blocks until the request
  // returns, so the locals it refers to outlive it.
  ASSERT_TRUE(WaitUntilARequestWaits(capture));
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  auto [hr, picture] = request.get();
  g_bDumpMsg = FALSE;
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(picture, Expected(m_first));
}

TEST_F(HistoryTest, FlushDropsTheStoredFrames) {
  IZNSShot4* shot = pool();
  // A request makes the pool store every sample from now on.
  ASSERT_EQ(m_graph.source()->Pin()->DeliverEndOfStream(), S_OK);
  ASSERT_EQ(SnapShot4(0), E_OUTOFMEMORY);
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  ASSERT_EQ(m_graph.FilterInput()->BeginFlush(), S_OK);
  ASSERT_EQ(m_graph.FilterInput()->EndFlush(), S_OK);
  // The sample pushed above lowered the flag, so the end of stream is delivered again; otherwise
  // the request on the emptied history would wait instead of failing at once.
  ASSERT_EQ(m_graph.source()->Pin()->DeliverEndOfStream(), S_OK);
  EXPECT_EQ(SnapShot4(0), E_OUTOFMEMORY);
  // No series was started, and aborting still returns S_OK.
  EXPECT_EQ(shot->AbortSnapShotContinue(), S_OK);
}

TEST_F(HistoryTest, FlushWithKeepBufferRetainsTheLastFrameAsFallback) {
  DebugCapture capture;
  g_bDumpMsg = TRUE;
  IZNSShot4* shot = pool();
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  ASSERT_EQ(m_graph.FilterInput()->BeginFlush(), S_OK);
  ASSERT_EQ(m_graph.FilterInput()->EndFlush(), S_OK);
  // No frame is found by time any more, so the request waits; the signal an abort gives ends it.
  auto request = std::async(std::launch::async, [&] { return SnapShot4(1000); });
  ASSERT_TRUE(WaitUntilARequestWaits(capture));
  ASSERT_EQ(shot->AbortSnapShotContinue(), S_OK);
  // The abort only ends the wait. The result is S_OK because the frame retained through the flush
  // serves as the picture; with no frame at all, a woken SnapShot4 returns E_FAIL, as the
  // destruction test shows.
  EXPECT_EQ(request.get(), S_OK);
  g_bDumpMsg = FALSE;
  EXPECT_EQ(m_pixels, Expected(m_first));
}

TEST_F(HistoryTest, AskingForIZNSShot3KeepsClassicMode) {
  IZNSShot4* three = m_graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(three->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  ASSERT_EQ(m_graph.source()->Pin()->DeliverEndOfStream(), S_OK);
  // The helper queries IID_IZNSShot4 and so switches the mode just before the request. The end of
  // stream delivered in classic mode still counts, which is why this fails at once and does not
  // wait.
  EXPECT_EQ(SnapShot4(0), E_OUTOFMEMORY);  // classic mode stored nothing in the history
  EXPECT_EQ(m_graph.As<IZNSShot4>(IID_IZNSShot4), three);
  // This sample is the first to arrive after the switch, so it goes to the history and is found by
  // its start time.
  ASSERT_EQ(m_graph.source()->Push(m_second, 40, 80), S_OK);
  EXPECT_EQ(SnapShot4(40), S_OK);
  EXPECT_EQ(m_pixels, Expected(m_second));
}

TEST_F(HistoryTest, PoolModeStaysAfterEveryIZNSShot4IsReleased) {
  void* p = nullptr;
  EXPECT_EQ(m_graph.filter()->NonDelegatingQueryInterface(IID_IZNSShot4, nullptr), E_POINTER);
  ASSERT_EQ(m_graph.filter()->QueryInterface(IID_IZNSShot4, &p), S_OK);
  static_cast<IZNSShot4*>(p)->Release();
  IZNSShot4* three = m_graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(three->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_first, 0, 40), S_OK);
  m_pixels.assign(kWidth * kHeight * 3, 0);
  BITMAP bitmap = {};
  bitmap.bmBits = m_pixels.data();
  // Called through the pointer got for IID_IZNSShot3, not through the fixture's helper: the helper
  // would query IID_IZNSShot4 again, switch the mode anew and hide a mode that had been lost on
  // Release.
  EXPECT_EQ(three->SnapShot4(&bitmap, kWidth, kHeight, 0), S_OK);
  EXPECT_EQ(m_pixels, Expected(m_first));
}

TEST_F(HistoryTest, ClassicRequestsInPoolModeGetNoFrameWithoutKeepBuffer) {
  pool();
  std::atomic<bool> stop{false};
  // Samples keep coming during the whole request, so its E_FAIL cannot be put down to a silent
  // stream. Frame i covers 40 x i to 40 x i + 40.
  auto streaming = std::async(std::launch::async, [&] {
    for (int i = 0; !stop; ++i) m_graph.source()->Push(m_first, i * 40, (i + 1) * 40);
  });
  m_pixels.assign(kWidth * kHeight * 3, 0xCD);
  BITMAP bitmap = {};
  bitmap.bmBits = m_pixels.data();
  EXPECT_EQ(m_graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, kWidth, kHeight), E_FAIL);
  // Has to come before get(), since the loop on the other thread ends only when it sees this.
  stop = true;
  streaming.get();
  EXPECT_EQ(m_pixels, std::vector<BYTE>(m_pixels.size(), 0xCD));
}

TEST_F(HistoryTest, FailuresOfSnapShot4) {
  // bmBits is null, so each request below must return before it writes a pixel. A size of 0 and a
  // negative size have different results.
  BITMAP bitmap = {};
  EXPECT_EQ(pool()->SnapShot4(nullptr, kWidth, kHeight, 0), E_POINTER);
  EXPECT_EQ(pool()->SnapShot4(&bitmap, 0, kHeight, 0), E_FAIL);
  EXPECT_EQ(pool()->SnapShot4(&bitmap, kWidth, -1, 0), E_INVALIDARG);
  FilterGraph unconnected;
  EXPECT_EQ(unconnected.As<IZNSShot4>(IID_IZNSShot4)->SnapShot4(&bitmap, kWidth, kHeight, 0),
            VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(InterfacesTest, AnswersItsInterfacesAndLeavesTheRestToTheBaseClass) {
  FilterGraph graph;
  for (REFIID iid :
       {IID_IZNSShot, IID_IZNSShot2, IID_IZNSShot3, IID_IZNSShotSetting, IID_ISpecifyPropertyPages,
        IID_IBaseFilter, IID_IMediaFilter, IID_IPersist, IID_IAMovieSetup, IID_IUnknown}) {
    void* p = nullptr;
    EXPECT_EQ(graph.filter()->QueryInterface(iid, &p), S_OK);
    ASSERT_NE(p, nullptr);
    // Every interface reaches the same object.
    IUnknown* unknown = nullptr;
    // COM identity rule: whichever interface is asked, the query for IID_IUnknown must give the
    // same pointer.
    ASSERT_EQ(static_cast<IUnknown*>(p)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)),
              S_OK);
    IUnknown* expected = nullptr;
    graph.filter()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&expected));
    EXPECT_EQ(unknown, expected);
    unknown->Release();
    expected->Release();
    static_cast<IUnknown*>(p)->Release();
  }
  // Starts as a non-null value to show that a refused query sets the output to null itself.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(graph.filter()->QueryInterface(IID_IMemInputPin, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
}

// An aggregating object that records what reaches it and answers nothing itself.
class Outer : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    ++queries;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  // Only counts and never deletes, because the object lives on the test's stack. The count starts
  // at 1 for the test's own hold.
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  int queries = 0;
  ULONG references = 1;
};

TEST(InterfacesTest, AggregatedFilterForwardsItsInterfacesToTheOuterObject) {
  Outer outer;
  HRESULT hr = S_OK;
  CUnknown* inner = ZNSShot::CreateInstance(&outer, &hr);
  ASSERT_NE(inner, nullptr);
  // A CUnknown starts with a count of 0. This reference, kept apart from the outer object's count,
  // holds the filter until the matching NonDelegatingRelease at the end destroys it.
  inner->NonDelegatingAddRef();
  void* p = nullptr;
  ASSERT_EQ(inner->NonDelegatingQueryInterface(IID_IZNSShot2, &p), S_OK);
  EXPECT_EQ(outer.references, 2u);  // the reference went to the owner
  auto* shot2 = static_cast<IZNSShot2*>(p);
  void* other = nullptr;
  // The filter does support IZNSShot4, but a query through one of its aggregated interfaces goes
  // to the outer object, which refuses it and counts one query.
  EXPECT_EQ(shot2->QueryInterface(IID_IZNSShot4, &other), E_NOINTERFACE);
  EXPECT_EQ(outer.queries, 1);
  shot2->Release();
  EXPECT_EQ(outer.references, 1u);
  inner->NonDelegatingRelease();
}

TEST(InterfacesTest, ListsThePropertyPage) {
  FilterGraph graph;
  ISpecifyPropertyPages* pages = graph.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
  CAUUID list = {};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_TRUE(IsEqualGUID(list.pElems[0], CLSID_SShotPropertyPage));
  // The caller owns the array that GetPages allocates.
  CoTaskMemFree(list.pElems);
  EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
}

}  // namespace
}  // namespace znsshot::test

namespace znsshot::test {
namespace {

TEST(HistoryDestructionTest, DestroyingTheFilterWakesAWaitingRequest) {
  struct Case {
    const char* name;
    HRESULT (*request)(IZNSShot4* shot);
    HRESULT result;
  };
  const Case cases[] = {
      {"SnapShot4",
       [](IZNSShot4* shot) {
         std::vector<BYTE> picture(kWidth * kHeight * 3);
         BITMAP bitmap = {};
         bitmap.bmBits = picture.data();
         return shot->SnapShot4(&bitmap, kWidth, kHeight, 0);
       },
       E_FAIL},
      {"WaitSnapShotBufferReady", [](IZNSShot4* shot) { return shot->WaitSnapShotBufferReady(); }, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture capture;
    g_bDumpMsg = TRUE;
    auto graph = std::make_unique<FilterGraph>();
    graph->Start(Yuy2Type(kWidth, kHeight));
    IZNSShot4* shot = graph->As<IZNSShot4>(IID_IZNSShot4);
    const DWORD begin = timeGetTime();
    // Both requests wait on an empty history, but end differently when woken: SnapShot4 has no
    // frame to picture and fails, while WaitSnapShotBufferReady reports S_OK for the signal alone.
    auto request = std::async(std::launch::async, c.request, shot);
    ASSERT_TRUE(WaitUntilARequestWaits(capture));
    graph.reset();
    EXPECT_EQ(request.get(), c.result);
    g_bDumpMsg = FALSE;
    // Well under the history's wait of about 30 seconds, so the request was woken by the
    // destructor and did not time out.
    EXPECT_LT(timeGetTime() - begin, 10000u);
    EXPECT_NE(capture.text().find("Destructor finished\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace znsshot::test
