// filter_graph.h: the test source, ZNSShot and the test sink, connected through IPin::Connect and
// paused, and the YUY2 frames of the filter's tests.
#pragma once

#include <vector>

#include "baseclasses/media_type.h"
#include "filter/znsshot.h"
#include "support/source_and_sink.h"

namespace znsshot::test {

constexpr DWORD kFourccYUY2 = 0x32595559;
constexpr DWORD kFourccUYVY = 0x59565955;

// A VIDEOINFOHEADER YUY2 type of width x height (the height's sign kept), fixed-size samples.
CMediaType Yuy2Type(LONG width, LONG height, REFERENCE_TIME avgTimePerFrame = 0);

// A packed YUY2 frame whose bytes follow a pattern seeded by `seed`, so frames differ.
std::vector<BYTE> Yuy2Frame(LONG width, LONG height, int seed);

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
