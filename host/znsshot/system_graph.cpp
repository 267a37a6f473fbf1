// system_graph.cpp: making the system's graph, and running, seeking and stopping it.
#include "host/znsshot/system_graph.h"

#include "host/znsshot/graph_building.h"
#include "host/znsshot/result_text.h"
#include "platform/extra_guids.h"

namespace znsshot::host {

SystemGraph::~SystemGraph() {
  if (m_control) m_control->Stop();
}

bool SystemGraph::Init(std::string* error) {
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                m_graph.OutVoid());
  if (FAILED(hr)) {
    *error = "cannot make the system's filter graph: " + DescribeResult(hr);
    return false;
  }
  hr = CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                        m_renderer.OutVoid());
  if (FAILED(hr)) {
    *error = "cannot make the system's Null Renderer: " + DescribeResult(hr);
    return false;
  }
  hr = m_graph->QueryInterface(IID_IMediaControl, m_control.OutVoid());
  if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaEvent, m_events.OutVoid());
  if (SUCCEEDED(hr)) hr = m_graph->QueryInterface(IID_IMediaSeeking, m_seeking.OutVoid());
  if (FAILED(hr)) *error = "the system's filter graph lacks an interface: " + DescribeResult(hr);
  return SUCCEEDED(hr);
}

bool SystemGraph::Add(IBaseFilter* filter, const wchar_t* name, std::string* error) {
  return AddToGraph(m_graph.Get(), filter, name, error);
}

bool SystemGraph::ConnectDirect(IBaseFilter* from, IBaseFilter* to, const char* what, std::string* error) {
  return ConnectFirstPins(m_graph.Get(), from, to, what, error);
}

bool SystemGraph::TakeClockAway(std::string* error) {
  ComPtr<IMediaFilter> mediaFilter;
  HRESULT hr = m_graph->QueryInterface(IID_IMediaFilter, mediaFilter.OutVoid());
  if (SUCCEEDED(hr)) hr = mediaFilter->SetSyncSource(nullptr);
  if (FAILED(hr)) *error = "cannot take the clock off the graph: " + DescribeResult(hr);
  return SUCCEEDED(hr);
}

HRESULT SystemGraph::SetPositions(REFERENCE_TIME start, REFERENCE_TIME stop) {
  return m_seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                 AM_SEEKING_AbsolutePositioning);
}

// The graph may finish a start after Run returns (S_FALSE, a renderer still waiting for its first
// sample); a filter that refused it shows only in GetState then, and no event tells of it. A start
// that fails is stopped again at once, so no filter stays half started.
HRESULT SystemGraph::Run() {
  HRESULT hr = m_control->Run();
  if (hr == S_FALSE) {
    OAFilterState state = State_Stopped;
    hr = m_control->GetState(0, &state);
  }
  if (FAILED(hr)) {
    m_control->Stop();
    return hr;
  }
  return S_OK;
}

// The event queue rather than WaitForCompletion, which may answer with a stale completion. Short
// waits: Wine's queue may report an empty queue at once however long the wait asked for.
HRESULT SystemGraph::WaitForEnd(DWORD timeoutMs) {
  const DWORD begun = GetTickCount();
  do {
    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    if (m_events->GetEvent(&code, &param1, &param2, 100) != S_OK) continue;
    m_events->FreeEventParams(code, param1, param2);
    if (code == EC_COMPLETE) return S_OK;
    if (code == EC_ERRORABORT)
      return FAILED(static_cast<HRESULT>(param1)) ? static_cast<HRESULT>(param1) : E_FAIL;
    if (code == EC_USERABORT) return E_ABORT;
  } while (GetTickCount() - begun < timeoutMs);
  return VFW_E_TIMEOUT;
}

HRESULT SystemGraph::Stop() {
  return m_control->Stop();
}

}  // namespace znsshot::host
