// filter_graph.cpp: the graph around ZNSShot and the frames of the filter tests.
#include "filter_graph.h"

#include <cstdlib>

#include "filter/copy_rows.h"
#include "log/dump_message_switch.h"

namespace znsshot::test {
namespace {

// The process reads its log switch before any test turns the log on. Left to the first filter, the
// read would come after a test's setting and overwrite it with whatever the registry holds then, and
// under Wine the registry is the prefix's one, which the switch's own tests rewrite beside these.
[[maybe_unused]] const bool kLogSwitchRead = (ReadDumpMessageSwitchOnce(), true);

}  // namespace

// Drives ZNSShot with chosen samples and keeps what comes out. Push fills a buffer from the source
// pin's allocator and delivers it; the filter's output arrives in TestSinkPin::Receive, which
// stores a copy for the test to fetch. FilterGraph owns one reference to each of the three
// filters. A test has to connect and pause the graph before it pushes, because the allocator hands
// out buffers only once it is committed.
CMediaType Yuy2Type(LONG width, LONG height, REFERENCE_TIME avgTimePerFrame) {
  CMediaType type(&MEDIATYPE_Video);
  type.SetSubtype(&MEDIASUBTYPE_YUY2);
  type.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER vih = {};
  vih.AvgTimePerFrame = avgTimePerFrame;
  vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biBitCount = 16;
  vih.bmiHeader.biCompression = kFourccYUY2;
  // YUY2 takes two bytes a pixel, so 32 x 16 gives 1024; abs keeps the size positive for a
  // negative height.
  vih.bmiHeader.biSizeImage = static_cast<DWORD>(width * 2 * std::abs(height));
  type.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
  type.SetSampleSize(vih.bmiHeader.biSizeImage);
  return type;
}

std::vector<BYTE> Yuy2Frame(LONG width, LONG height, int seed) {
  std::vector<BYTE> frame(static_cast<size_t>(width) * 2 * height);
  // The i / 97 term breaks the 256-byte period of i * 7. As 31 is odd, seeds less than 256 apart
  // differ in every byte.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<BYTE>((i * 7 + seed * 31 + i / 97) & 0xFF);
  return frame;
}

FilterGraph::FilterGraph() {
  InitCopyRoutines(TRUE, &CLSID_ZNSShot);
  m_source = TestSource::Create();
  HRESULT hr = S_OK;
  m_filter = static_cast<ZNSShot*>(ZNSShot::CreateInstance(nullptr, &hr));
  m_filter->NonDelegatingAddRef();
  m_sink = TestSink::Create();
}

FilterGraph::~FilterGraph() {
  // Streaming has to end before the pins are disconnected and the filters released.
  Stop();
  // These are the references As collected; they go before the graph's own reference to the filter.
  for (IUnknown* held : m_held) held->Release();
  // Disconnect clears only the pin it is called on, so both ends of both connections are undone.
  m_source->Pin()->Disconnect();
  FilterInput()->Disconnect();
  FilterOutput()->Disconnect();
  m_sink->Pin()->Disconnect();
  m_sink->NonDelegatingRelease();
  m_filter->NonDelegatingRelease();
  m_source->NonDelegatingRelease();
}

IPin* FilterGraph::FilterInput() {
  return m_filter->GetPin(0);
}

IPin* FilterGraph::FilterOutput() {
  return m_filter->GetPin(1);
}

HRESULT FilterGraph::Connect(const CMediaType& type) {
  m_source->Pin()->m_types = TypeRules::Only(type);
  HRESULT hr = m_source->Pin()->Connect(FilterInput(), &type);
  if (FAILED(hr)) return hr;
  return FilterOutput()->Connect(m_sink->Pin(), nullptr);
}

// Runs from the sink upstream, so each receiver is ready before its sender; the first failure ends
// the sequence.
HRESULT FilterGraph::Pause() {
  HRESULT hr = m_sink->Pause();
  if (SUCCEEDED(hr)) hr = m_filter->Pause();
  if (SUCCEEDED(hr)) hr = m_source->Pause();
  return hr;
}

// Runs from the source downstream, so the sender stops first. Only the sink's result is returned.
HRESULT FilterGraph::Stop() {
  m_source->Stop();
  m_filter->Stop();
  return m_sink->Stop();
}

}  // namespace znsshot::test
