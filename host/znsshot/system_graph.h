// system_graph.h: the system's filter graph manager (Windows) and the controls the host plays it by.
#pragma once

#include <string>

#include "platform/com_ptr.h"
#include "platform/dshow.h"

namespace znsshot::host {

// Stops the graph when it goes; the graph then releases its filters.
class SystemGraph {
 public:
  SystemGraph() = default;
  ~SystemGraph();
  SystemGraph(const SystemGraph&) = delete;
  SystemGraph& operator=(const SystemGraph&) = delete;

  // Makes the graph and the Null Renderer. False with a reason.
  bool Init(std::string* error);
  IGraphBuilder* Builder() const { return m_graph.Get(); }
  IBaseFilter* Renderer() const { return m_renderer.Get(); }

  // AddToGraph and ConnectFirstPins on this graph.
  bool Add(IBaseFilter* filter, const wchar_t* name, std::string* error);
  bool ConnectDirect(IBaseFilter* from, IBaseFilter* to, const char* what, std::string* error);
  // Without a clock the renderer presents each frame at once.
  bool TakeClockAway(std::string* error);

  HRESULT SetPositions(REFERENCE_TIME start, REFERENCE_TIME stop);
  HRESULT Run();
  // S_OK at the completion, VFW_E_TIMEOUT, or the failure that aborted the stream.
  HRESULT WaitForEnd(DWORD timeoutMs);
  HRESULT Stop();

 private:
  // Released last: the graph holds its filters until it goes.
  ComPtr<IGraphBuilder> m_graph;
  ComPtr<IBaseFilter> m_renderer;
  ComPtr<IMediaControl> m_control;
  ComPtr<IMediaEvent> m_events;
  ComPtr<IMediaSeeking> m_seeking;
};

}  // namespace znsshot::host
