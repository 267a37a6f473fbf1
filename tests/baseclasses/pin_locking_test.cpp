// pin_locking_test.cpp: what another thread may ask of a pin while its connection changes, and what a
// streaming thread may ask of pins and filter while Stop holds the filter lock and waits for it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "baseclasses/transform_filter.h"
#include "platform/com_ptr.h"
#include "support/source_and_sink.h"

namespace znsshot::test {
namespace {

using namespace std::chrono_literals;

// Sets a second thread against calls that change a connection or stop a filter. In the first test
// a reader thread queries a source pin in a loop while the test thread connects and disconnects
// sinks, and wrong answers are counted in atomics. In the second, a streaming thread waits inside
// EndOfStreamProbe::EndOfStream until Stop has decommitted the output allocator, and then runs a
// table of queries. Answers are judged after the threads are joined, and both tests end by
// comparing the count of live objects with the count at the start.
constexpr GUID kProbeFilterClassId = {
    0x5e1a0301, 0x4444, 0x4d4d, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};

// A deadlock cannot be undone: end the process, so the run reports it at once instead of hanging.
void WaitOrAbort(std::thread& thread, std::function<bool()> finished, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!finished()) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "deadlock: %s did not finish\n", what);
      std::fflush(stderr);
      // _Exit runs no destructors or exit handlers, which could block on the very locks that are
      // stuck. It need not flush streams either, hence the fflush before it.
      std::_Exit(EXIT_FAILURE);
    }
    std::this_thread::sleep_for(1ms);
  }
  thread.join();
}

TEST(PinConnectionLockTest, ConnectedToOnAnotherThreadNeverSeesAPeerBeingReleased) {
  const LONG objectsBefore = CBaseObject::ObjectsActive();
  TestSource* source = TestSource::Create();
  TestSourcePin* pin = source->Pin();
  std::atomic<bool> done{false};
  std::atomic<int> seen{0};
  std::atomic<int> wrong{0};
  std::atomic<bool> started{false};
  // Asks the pin for its peer and the type, and uses the peer, as a graph's cycle check does.
  std::thread reader([&] {
    started = true;
    while (!done) {
      IPin* peer = nullptr;
      HRESULT hr = pin->ConnectedTo(&peer);
      if (hr == S_OK && peer != nullptr) {
        PIN_DIRECTION direction = PINDIR_OUTPUT;
        // This call uses the peer after ConnectedTo has returned, when the other thread may
        // already have disconnected it. Only the reference that came with the pointer keeps the
        // sink alive here.
        if (FAILED(peer->QueryDirection(&direction)) || direction != PINDIR_INPUT) ++wrong;
        peer->Release();
        ++seen;
      } else if (hr != VFW_E_NOT_CONNECTED || peer != nullptr) {
        // Counts S_OK without a peer, an unexpected error code, and an error that still hands out
        // a pointer.
        ++wrong;
      }
      AM_MEDIA_TYPE type = {};
      // The connection may have changed since ConnectedTo, so this answer is judged by itself and
      // not against the peer just seen.
      hr = pin->ConnectionMediaType(&type);
      if (hr == S_OK) {
        // A connection being made has its peer before its type: empty, or whole.
        const bool empty = IsEqualGUID(type.majortype, GUID_NULL) && type.cbFormat == 0;
        // A type copied while it was being replaced could mix old and new fields; it would then be
        // neither empty nor whole and count as wrong.
        const bool whole = IsEqualGUID(type.subtype, MEDIASUBTYPE_YUY2) &&
                           type.cbFormat == sizeof(VIDEOINFOHEADER) && type.pbFormat != nullptr &&
                           type.pbFormat[0] == 1;
        if (!empty && !whole) ++wrong;
        FreeMediaType(type);
      } else if (hr != VFW_E_NOT_CONNECTED) {
        ++wrong;
      }
    }
  });
  while (!started) std::this_thread::yield();
  // Each sink lives only through the source's reference: a disconnect destroys it. Connections go on
  // until the reader has met enough of them.
  for (int i = 0; i < 400 || (seen < 100 && i < 100000); ++i) {
    TestSink* sink = TestSink::Create();
    // Every third attempt fails at its last step and is undone.
    sink->Pin()->m_completeResult = i % 3 == 2 ? E_UNEXPECTED : S_OK;
    // Attempts 2, 5, 8 and so on fail, so the 400 rounds that run at least contain 133 undone
    // connections and 267 complete ones.
    const HRESULT connected = pin->Connect(sink->Pin(), nullptr);
    EXPECT_EQ(connected, i % 3 == 2 ? E_UNEXPECTED : S_OK);
    // After a failed attempt this was the last reference and the sink dies here. After a
    // successful one the source pin still holds it.
    sink->Release();
    if (connected == S_OK) {
      IPin* peer = nullptr;
      ASSERT_EQ(pin->ConnectedTo(&peer), S_OK);
      // The sink's side goes first, while the source pin still keeps the sink alive. Once the
      // local reference is released, the source pin's own Disconnect drops the last one, with the
      // reader possibly asking at that moment.
      EXPECT_EQ(peer->Disconnect(), S_OK);
      peer->Release();
      EXPECT_EQ(pin->Disconnect(), S_OK);
    }
  }
  // Has to be set before the join, because the reader loops until it sees it.
  done = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(seen, 0) << "the reader never met a connection; the test showed nothing";
  // Zero shows that neither the undone attempts nor the reader left a reference on the source.
  EXPECT_EQ(source->Release(), 0u);
  EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
}

// A transform whose EndOfStream, on the streaming thread and with the receive lock held, waits until
// Stop has taken the filter lock (its output allocator is decommitted) and then asks its own pins.
class EndOfStreamProbe final : public CTransformFilter {
 public:
  static EndOfStreamProbe* Create() {
    auto* filter = new EndOfStreamProbe();
    filter->NonDelegatingAddRef();
    return filter;
  }

  HRESULT CheckInputType(const CMediaType* mtIn) override { return S_OK; }
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override { return S_OK; }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    // Two buffers of 64 bytes, with alignment 1 and no prefix.
    ALLOCATOR_PROPERTIES wanted = {2, 64, 1, 0};
    ALLOCATOR_PROPERTIES actual = {};
    return allocator->SetProperties(&wanted, &actual);
  }
  // The output offers just the type the input is connected with, so a test has to connect the
  // input first.
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *type = m_pInput->CurrentMediaType();
    return S_OK;
  }

  HRESULT EndOfStream() override {
    {
      // The flag is set under the lock, so the waiter cannot miss the notification. The lock is
      // released before the wait below; otherwise WaitForEndOfStream could not return and Stop
      // would never be started.
      std::lock_guard lock(m_lock);
      m_inEndOfStream = true;
    }
    m_changed.notify_all();
    WaitUntilStopHoldsTheFilterLock();
    // Read without a lock, so a test must assign it before it starts the streaming thread.
    m_during();
    return CTransformFilter::EndOfStream();
  }

  CTransformInputPin* Input() { return static_cast<CTransformInputPin*>(GetPin(0)); }
  CTransformOutputPin* Output() { return static_cast<CTransformOutputPin*>(GetPin(1)); }

  bool WaitForEndOfStream() {
    std::unique_lock lock(m_lock);
    // The predicate also covers an EndOfStream that came before the wait began. The result is
    // false if none came within 10 seconds.
    return m_changed.wait_for(lock, 10s, [this] { return m_inEndOfStream; });
  }

  std::function<void()> m_during = [] {};

 private:
  EndOfStreamProbe() : CTransformFilter(TEXT("EndOfStreamProbe"), nullptr, kProbeFilterClassId) {}

  // Uses the allocator as the sign of how far Stop has come: GetBuffer succeeds while it is
  // committed and fails once it is decommitted.
  void WaitUntilStopHoldsTheFilterLock() {
    IMemAllocator* allocator = m_pOutput->Allocator();
    for (;;) {
      IMediaSample* sample = nullptr;
      // Without waiting, GetBuffer also fails when no buffer is free, which would look like a
      // decommit. This relies on no samples being in flight; the test sends none, and each buffer
      // goes back before the next try.
      HRESULT hr = allocator->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT);
      if (FAILED(hr)) return;  // decommitted
      sample->Release();
      std::this_thread::sleep_for(1ms);
    }
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_inEndOfStream = false;
};

TEST(StopDuringEndOfStreamTest, TheStreamingThreadStillGetsItsAnswersWithoutTheFilterLock) {
  const LONG objectsBefore = CBaseObject::ObjectsActive();
  TestSource* source = TestSource::Create();
  EndOfStreamProbe* probe = EndOfStreamProbe::Create();
  TestSink* sink = TestSink::Create();
  ASSERT_EQ(source->Pin()->Connect(probe->Input(), nullptr), S_OK);
  ASSERT_EQ(probe->Output()->Connect(sink->Pin(), nullptr), S_OK);
  // Downstream filters pause first, so each is ready before the one that feeds it. Pausing also
  // commits the allocators; otherwise the probe's first GetBuffer would fail and its wait would
  // end before Stop had begun.
  for (CBaseFilter* filter :
       {static_cast<CBaseFilter*>(sink), static_cast<CBaseFilter*>(probe), static_cast<CBaseFilter*>(source)})
    ASSERT_EQ(filter->Pause(), S_OK);

  // What a streaming thread asks while ending its stream, each call with its expected answer.
  struct Call {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected = S_OK;
  };
  CTransformInputPin* input = probe->Input();
  CTransformOutputPin* output = probe->Output();
  const Call calls[] = {
      {"input ConnectedTo",
       [&] {
         ComPtr<IPin> peer;
         HRESULT hr = input->ConnectedTo(peer.Out());
         // A wrong peer becomes E_FAIL, so the identity check fits into the single HRESULT the
         // table compares.
         return hr == S_OK && peer.Get() != static_cast<IPin*>(source->Pin()) ? E_FAIL : hr;
       }},
      {"output ConnectedTo",
       [&] {
         ComPtr<IPin> peer;
         return output->ConnectedTo(peer.Out());
       }},
      {"input ConnectionMediaType",
       [&] {
         AM_MEDIA_TYPE type = {};
         HRESULT hr = input->ConnectionMediaType(&type);
         FreeMediaType(type);
         return hr;
       }},
      {"output ConnectionMediaType",
       [&] {
         AM_MEDIA_TYPE type = {};
         HRESULT hr = output->ConnectionMediaType(&type);
         FreeMediaType(type);
         return hr;
       }},
      {"input QueryPinInfo",
       [&] {
         PIN_INFO info = {};
         HRESULT hr = input->QueryPinInfo(&info);
         // The filter in PIN_INFO carries a reference; if it were kept, the probe's last Release
         // could not return 0.
         if (info.pFilter != nullptr) info.pFilter->Release();
         return hr;
       }},
      {"input GetAllocator",
       [&] {
         ComPtr<IMemAllocator> allocator;
         return static_cast<IMemInputPin*>(input)->GetAllocator(allocator.Out());
       }},
      {"output EnumMediaTypes",
       [&] {
         ComPtr<IEnumMediaTypes> types;
         return output->EnumMediaTypes(types.Out());
       }},
      {"output IMediaSeeking::GetDuration",
       [&] {
         ComPtr<IMediaSeeking> seeking;
         HRESULT hr = output->QueryInterface(IID_IMediaSeeking, seeking.OutVoid());
         LONGLONG duration = 0;
         return SUCCEEDED(hr) ? seeking->GetDuration(&duration) : hr;
       }},
      {"output IMediaPosition::get_Duration",
       [&] {
         ComPtr<IMediaPosition> position;
         HRESULT hr = output->QueryInterface(IID_IMediaPosition, position.OutVoid());
         REFTIME duration = 0;
         return SUCCEEDED(hr) ? position->get_Duration(&duration) : hr;
       }},
      {"filter QueryFilterInfo",
       [&] {
         FILTER_INFO info = {};
         HRESULT hr = probe->QueryFilterInfo(&info);
         if (info.pGraph != nullptr) info.pGraph->Release();
         return hr;
       }},
      {"filter GetSyncSource",
       [&] {
         ComPtr<IReferenceClock> clock;
         return probe->GetSyncSource(clock.Out());
       }},
      {"filter StreamTime",
       [&] {
         REFERENCE_TIME now = 0;
         // No clock was set on the probe, so this is the one call whose expected answer is an
         // error.
         return probe->StreamTime(&now);
       },
       VFW_E_NO_CLOCK},
  };
  std::vector<HRESULT> results;
  // Only the streaming thread appends to the results, and they are read after it has been joined,
  // so they need no lock.
  probe->m_during = [&] {
    for (const Call& c : calls) results.push_back(c.call());
  };

  std::atomic<bool> streamEnded{false};
  std::thread streaming([&] {
    input->EndOfStream();
    streamEnded = true;
  });
  // Stop may start only once the streaming thread is inside EndOfStream; an earlier Stop could
  // finish without the two ever meeting.
  ASSERT_TRUE(probe->WaitForEndOfStream());
  std::atomic<bool> stopped{false};
  // Stop blocks until EndOfStream returns, so it gets its own thread and leaves this one free to
  // watch the time limit.
  std::thread stopper([&] {
    EXPECT_EQ(probe->Stop(), S_OK);
    stopped = true;
  });
  // The streaming thread is awaited first because Stop depends on it; if it hangs, the message
  // names it and not Stop.
  WaitOrAbort(
      streaming, [&] { return streamEnded.load(); }, "the streaming thread's EndOfStream");
  WaitOrAbort(
      stopper, [&] { return stopped.load(); }, "Stop");

  // Must hold before the loop pairs results with calls by index.
  ASSERT_EQ(results.size(), std::size(calls));
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], calls[i].expected) << calls[i].name;

  for (CBaseFilter* filter : {static_cast<CBaseFilter*>(sink), static_cast<CBaseFilter*>(source)})
    filter->Stop();
  // Both ends of each connection are disconnected, since each pin holds its own reference on its
  // peer and the releases below expect 0.
  for (IPin* pin : {static_cast<IPin*>(sink->Pin()), static_cast<IPin*>(output), static_cast<IPin*>(input),
                    static_cast<IPin*>(source->Pin())})
    pin->Disconnect();
  EXPECT_EQ(source->Release(), 0u);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
}

}  // namespace
}  // namespace znsshot::test
