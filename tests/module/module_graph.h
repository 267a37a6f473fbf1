// module_graph.h: the test source -> a filter made by the module -> the recording sink, connected
// through IPin::Connect and paused, as a graph would run the module's filter.
#pragma once

#include "filter_graph.h"
#include "platform/com_ptr.h"

namespace znsshot::test {

class ModuleGraph {
 public:
  explicit ModuleGraph(IBaseFilter* filter);
  ~ModuleGraph();
  ModuleGraph(const ModuleGraph&) = delete;
  ModuleGraph& operator=(const ModuleGraph&) = delete;

  // Connects and pauses; S_OK or the first failure.
  HRESULT Start(const CMediaType& type);

  TestSource* source() { return m_source; }
  TestSink* sink() { return m_sink; }

 private:
  IBaseFilter* m_filter;
  ComPtr<IPin> m_input;
  ComPtr<IPin> m_output;
  TestSource* m_source;
  TestSink* m_sink;
};

}  // namespace znsshot::test
