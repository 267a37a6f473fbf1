// filter_graph.h: a source that pushes chosen samples, ZNSShot, and a sink that records what reaches
// it, connected through IPin::Connect and paused, for the filter's tests.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "baseclasses/base_filter.h"
#include "baseclasses/base_input_pin.h"
#include "baseclasses/base_output_pin.h"
#include "baseclasses/media_type.h"
#include "filter/znsshot.h"

namespace znsshot::test {

constexpr DWORD kFourccYUY2 = 0x32595559;
constexpr DWORD kFourccUYVY = 0x59565955;

// A VIDEOINFOHEADER YUY2 type of width x height (the height's sign kept), fixed-size samples.
CMediaType Yuy2Type(LONG width, LONG height, REFERENCE_TIME avgTimePerFrame = 0);

// A packed YUY2 frame whose bytes follow a pattern seeded by `seed`, so frames differ.
std::vector<BYTE> Yuy2Frame(LONG width, LONG height, int seed);

class TestSource;

class TestSourcePin : public CBaseOutputPin {
 public:
  TestSourcePin(TestSource* filter, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  CMediaType m_type;
  ALLOCATOR_PROPERTIES m_buffers = {2, 0, 1, 0};  // a size of 0: the type's sample size
};

// What a pushed sample carries besides its bytes.
struct SampleOptions {
  bool timed = true;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  const AM_MEDIA_TYPE* attached = nullptr;
  LONG length = -1;  // -1: the bytes' size
};

class TestSource : public CBaseFilter {
 public:
  static TestSource* Create();
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
  TestSourcePin* Pin() { return m_pin.get(); }

  // One sample through the output pin's allocator to the connected pin; the result of Deliver.
  HRESULT Push(const std::vector<BYTE>& bytes, const SampleOptions& options);
  HRESULT Push(const std::vector<BYTE>& bytes, REFERENCE_TIME start, REFERENCE_TIME stop) {
    return Push(bytes, SampleOptions{true, start, stop});
  }

 private:
  TestSource();
  CCritSec m_lock;
  std::unique_ptr<TestSourcePin> m_pin;
};

// One sample that reached the sink.
struct ReceivedSample {
  std::vector<BYTE> bytes;  // GetActualDataLength bytes
  HRESULT timeResult = S_OK;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  bool sync = false;
  bool discontinuity = false;
};

class TestSink;

class TestSinkPin : public CBaseInputPin {
 public:
  TestSinkPin(TestSink* filter, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* type) override { return S_OK; }
  STDMETHODIMP Receive(IMediaSample* sample) override;
  std::vector<ReceivedSample> Received();
  LONG Count();

  bool m_record = true;  // false: count the samples only

 private:
  std::mutex m_recordLock;
  std::vector<ReceivedSample> m_received;
  std::atomic<LONG> m_count{0};
};

class TestSink : public CBaseFilter {
 public:
  static TestSink* Create();
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
  TestSinkPin* Pin() { return m_pin.get(); }

 private:
  TestSink();
  CCritSec m_lock;
  std::unique_ptr<TestSinkPin> m_pin;
};

// source -> ZNSShot -> sink. The copy routines are installed as the module's loading does.
class FilterGraph {
 public:
  FilterGraph();
  ~FilterGraph();
  FilterGraph(const FilterGraph&) = delete;
  FilterGraph& operator=(const FilterGraph&) = delete;

  // Connects source -> filter with `type`, then filter -> sink; S_OK or the failing step's result.
  HRESULT Connect(const CMediaType& type);
  HRESULT Pause();
  HRESULT Stop();
  // Connect and Pause, expecting both to succeed.
  void Start(const CMediaType& type);

  template <typename Interface>
  Interface* As(REFIID iid) {
    void* p = nullptr;
    if (FAILED(m_filter->QueryInterface(iid, &p))) return nullptr;
    m_held.push_back(static_cast<IUnknown*>(static_cast<Interface*>(p)));
    return static_cast<Interface*>(p);
  }

  ZNSShot* filter() { return m_filter; }
  TestSource* source() { return m_source; }
  TestSink* sink() { return m_sink; }
  IPin* FilterInput();
  IPin* FilterOutput();

 private:
  TestSource* m_source;
  ZNSShot* m_filter;
  TestSink* m_sink;
  std::vector<IUnknown*> m_held;
};

}  // namespace znsshot::test

#include <chrono>
#include <string>
#include <thread>

#include "support/debug_capture.h"

namespace znsshot::test {

// True once some captured message contains text (the filter's log must be switched on).
inline bool WaitForLog(const DebugCapture& capture, const std::string& text, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs; waited += 2) {
    if (capture.text().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace znsshot::test
