// module_graph.cpp: the test source -> a filter made by the module -> the recording sink.
#include "module_graph.h"

namespace znsshot::test {

// Wires a source, the given filter and a sink into a paused chain for one test. The constructor
// finds the filter's pins, Start connects and pauses, and the destructor stops all three before
// disconnecting both ends of each link. The filter is held without a reference, so the caller must
// keep it alive longer than the graph.
ModuleGraph::ModuleGraph(IBaseFilter* filter)
    : m_filter(filter), m_source(TestSource::Create()), m_sink(TestSink::Create()) {
  ComPtr<IEnumPins> pins;
  if (FAILED(m_filter->EnumPins(pins.Out()))) return;
  ComPtr<IPin> pin;
  while (pins->Next(1, pin.Out(), nullptr) == S_OK) {
    PIN_DIRECTION direction = PINDIR_INPUT;
    pin->QueryDirection(&direction);
    (direction == PINDIR_INPUT ? m_input : m_output) = std::move(pin);
  }
}

ModuleGraph::~ModuleGraph() {
  m_source->Stop();
  m_filter->Stop();
  m_sink->Stop();
  m_source->Pin()->Disconnect();
  if (m_input) m_input->Disconnect();
  if (m_output) m_output->Disconnect();
  m_sink->Pin()->Disconnect();
  m_sink->NonDelegatingRelease();
  m_source->NonDelegatingRelease();
}

HRESULT ModuleGraph::Start(const CMediaType& type) {
  if (!m_input || !m_output) return E_UNEXPECTED;
  m_source->Pin()->m_types = TypeRules::Only(type);
  HRESULT hr = m_source->Pin()->Connect(m_input.Get(), &type);
  if (SUCCEEDED(hr)) hr = m_output->Connect(m_sink->Pin(), nullptr);
  // Pausing goes from sink to source, so each receiver is ready before data can arrive.
  if (SUCCEEDED(hr)) hr = m_sink->Pause();
  if (SUCCEEDED(hr)) hr = m_filter->Pause();
  if (SUCCEEDED(hr)) hr = m_source->Pause();
  return hr;
}

}  // namespace znsshot::test
