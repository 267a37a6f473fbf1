// null_renderer_pin.cpp: the null renderer's input pin.
#include "host/graph/null_renderer_pin.h"

#include "host/graph/null_renderer.h"

namespace znsshot::graph {

NullRendererPin::NullRendererPin(NullRenderer* renderer, CCritSec* filterLock, HRESULT* result)
    : CBaseInputPin(TEXT("NullRendererPin"), renderer, filterLock, result, L"In"), m_renderer(renderer) {}

HRESULT NullRendererPin::CheckMediaType(const CMediaType* type) {
  return m_renderer->CheckMediaType(type);
}

STDMETHODIMP NullRendererPin::Receive(IMediaSample* sample) {
  CAutoLock receive(&m_receiveLock);
  // The base checks the state and the flush, and takes a type attached to the sample.
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_renderer->OnSample(sample);
}

STDMETHODIMP NullRendererPin::EndOfStream() {
  CAutoLock receive(&m_receiveLock);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_renderer->OnEndOfStream();
  return S_OK;
}

STDMETHODIMP NullRendererPin::BeginFlush() {
  // Not under the receive lock: a sample held for the pause must be let go first.
  HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  m_renderer->OnBeginFlush();
  return S_OK;
}

STDMETHODIMP NullRendererPin::EndFlush() {
  // After the receive lock: no Receive of the flushed stream is still inside.
  CAutoLock receive(&m_receiveLock);
  m_renderer->OnEndFlush();
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP NullRendererPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CAutoLock receive(&m_receiveLock);
  HRESULT hr = CBaseInputPin::NewSegment(start, stop, rate);
  if (FAILED(hr)) return hr;
  m_renderer->OnNewSegment(start, stop, rate);
  return S_OK;
}

}  // namespace znsshot::graph
