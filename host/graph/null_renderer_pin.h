// null_renderer_pin.h: the null renderer's input pin: takes samples and stream events to its filter.
#pragma once

#include "baseclasses/base_input_pin.h"

namespace znsshot::graph {

class NullRenderer;

class NullRendererPin : public CBaseInputPin {
 public:
  NullRendererPin(NullRenderer* renderer, CCritSec* filterLock, HRESULT* result);

  HRESULT CheckMediaType(const CMediaType* type) override;

  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  NullRenderer* const m_renderer;
  CCritSec m_receiveLock;  // serialises Receive and EndOfStream, as the streaming thread sends them
};

}  // namespace znsshot::graph
