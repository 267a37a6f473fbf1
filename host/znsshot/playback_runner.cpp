// playback_runner.cpp: the playback of the Linux target, in the host's own graph runner.
#include "host/graph/find_pin.h"
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/znsshot/playback.h"
#include "host/znsshot/result_text.h"
#include "platform/com_ptr.h"

namespace znsshot::host {
namespace {

class RunnerPlayback : public SourcePlayback {
 public:
  ~RunnerPlayback() override {
    if (!m_runner) return;
    m_runner->Stop();
    for (IBaseFilter* filter : m_added) m_runner->RemoveFilter(filter);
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
    IBaseFilter* renderer = m_renderer.Get();
    const struct {
      IBaseFilter* filter;
      const wchar_t* name;
    } members[] = {{source, L"Source"}, {filter, L"ZNSShot"}, {renderer, L"Null Renderer"}};
    for (const auto& member : members) {
      HRESULT hr = m_runner->AddFilter(member.filter, member.name);
      if (FAILED(hr)) {
        *error = "cannot add a filter to the graph: " + DescribeResult(hr);
        return false;
      }
      m_added.push_back(member.filter);
    }
    return Connect(source, filter, "the source to the ZNSShot filter", error) &&
           Connect(filter, renderer, "the ZNSShot filter to the null renderer", error);
  }

  HRESULT SetPositions(REFERENCE_TIME start, REFERENCE_TIME stop) override {
    return m_runner->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                  AM_SEEKING_AbsolutePositioning);
  }
  HRESULT Run() override { return m_runner->Run(); }
  HRESULT WaitForEnd(DWORD timeoutMs) override { return m_runner->WaitForCompletion(timeoutMs); }
  HRESULT Stop() override { return m_runner->Stop(); }

 private:
  bool Connect(IBaseFilter* from, IBaseFilter* to, const char* what, std::string* error) {
    ComPtr<IPin> out(graph::FindPin(from, PINDIR_OUTPUT));
    ComPtr<IPin> in(graph::FindPin(to, PINDIR_INPUT));
    HRESULT hr = out && in ? m_runner->Connect(out.Get(), in.Get()) : VFW_E_NOT_CONNECTED;
    if (FAILED(hr)) *error = std::string("cannot connect ") + what + ": " + DescribeResult(hr);
    return SUCCEEDED(hr);
  }

  ComPtr<graph::GraphRunner> m_runner;
  ComPtr<graph::NullRenderer> m_renderer;
  std::vector<IBaseFilter*> m_added;
};

}  // namespace

std::unique_ptr<SourcePlayback> CreatePlayback(std::string* error) {
  auto playback = std::make_unique<RunnerPlayback>();
  if (!playback->Init(error)) return nullptr;
  return playback;
}

}  // namespace znsshot::host
