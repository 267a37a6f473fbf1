// playback_runner.cpp: the playback of the Linux target, in the host's own graph runner.
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/znsshot/graph_building.h"
#include "host/znsshot/playback.h"
#include "host/znsshot/result_text.h"
#include "platform/com_ptr.h"

namespace znsshot::host {
namespace {

// Stops the graph when it goes; the graph then lets go of its filters.
class RunnerPlayback : public SourcePlayback {
 public:
  ~RunnerPlayback() override {
    if (m_runner) m_runner->Stop();
  }

  bool Init(std::string* error) {
    HRESULT hr = graph::GraphRunner::Create(m_runner.Out());
    graph::NullRenderer::Options options;
    options.recordSamples = false;
    if (SUCCEEDED(hr)) hr = graph::NullRenderer::Create(std::move(options), m_renderer.Out());
    if (FAILED(hr)) *error = "cannot make the graph: " + DescribeResult(hr);
    return SUCCEEDED(hr);
  }

  bool Build(IBaseFilter* source, IBaseFilter* filter, std::string* error) override {
    return BuildSourceGraph(m_runner.Get(), source, filter, m_renderer.Get(), error);
  }

  HRESULT SetPositions(REFERENCE_TIME start, REFERENCE_TIME stop) override {
    return m_runner->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                  AM_SEEKING_AbsolutePositioning);
  }
  HRESULT Run() override { return m_runner->Run(); }
  HRESULT WaitForEnd(DWORD timeoutMs) override { return m_runner->WaitForCompletion(timeoutMs); }
  HRESULT Stop() override { return m_runner->Stop(); }

 private:
  // Released last: the graph holds its filters until it goes.
  ComPtr<graph::GraphRunner> m_runner;
  ComPtr<graph::NullRenderer> m_renderer;
};

}  // namespace

std::unique_ptr<SourcePlayback> CreatePlayback(std::string* error) {
  auto playback = std::make_unique<RunnerPlayback>();
  if (!playback->Init(error)) return nullptr;
  return playback;
}

}  // namespace znsshot::host
