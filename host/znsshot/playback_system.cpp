// playback_system.cpp: the playback of the Windows target, in the system's filter graph manager
// with its Null Renderer.
#include "host/znsshot/graph_building.h"
#include "host/znsshot/playback.h"
#include "host/znsshot/system_graph.h"

namespace znsshot::host {
namespace {

class SystemPlayback : public SourcePlayback {
 public:
  bool Init(std::string* error) { return m_graph.Init(error); }

  bool Build(IBaseFilter* source, IBaseFilter* filter, std::string* error) override {
    return BuildSourceGraph(m_graph.Builder(), source, filter, m_graph.Renderer(), error) &&
           m_graph.TakeClockAway(error);
  }

  HRESULT SetPositions(REFERENCE_TIME start, REFERENCE_TIME stop) override {
    return m_graph.SetPositions(start, stop);
  }
  HRESULT Run() override { return m_graph.Run(); }
  HRESULT WaitForEnd(DWORD timeoutMs) override { return m_graph.WaitForEnd(timeoutMs); }
  HRESULT Stop() override { return m_graph.Stop(); }

 private:
  SystemGraph m_graph;
};

}  // namespace

std::unique_ptr<SourcePlayback> CreatePlayback(std::string* error) {
  auto playback = std::make_unique<SystemPlayback>();
  if (!playback->Init(error)) return nullptr;
  return playback;
}

}  // namespace znsshot::host
