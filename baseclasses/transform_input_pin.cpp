// transform_input_pin.cpp: CTransformInputPin, which hands samples, events and connection steps to
// its filter.
#include "baseclasses/transform_input_pin.h"

#include "baseclasses/transform_filter.h"

// Each connection step and stream call is split between the filter's hook and the base pin, and
// the order of the two differs by call. Samples and end of stream run under m_csReceive, so they
// reach the filter one at a time. Flushes run under m_csFilter instead, which lets them start
// while a Receive is still in progress. New segments take neither lock here.
CTransformInputPin::CTransformInputPin(LPCTSTR pObjectName, CTransformFilter* pTransformFilter, HRESULT* phr,
                                       LPCWSTR pName)
    : CBaseInputPin(pObjectName, pTransformFilter, &pTransformFilter->m_csFilter, phr, pName),
      m_pTransformFilter(pTransformFilter) {}

HRESULT CTransformInputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pPin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CheckConnect(pPin);
}

HRESULT CTransformInputPin::BreakConnect() {
  // The hook's result is dropped: a filter cannot veto a disconnection, and the base always gets
  // its turn.
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, pReceivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mtIn) {
  if (!mtIn) return E_POINTER;
  HRESULT hr = m_pTransformFilter->CheckInputType(mtIn);
  // S_FALSE is a refusal as well, so only S_OK goes on to the check against the output.
  if (hr != S_OK) return hr;
  // A new input type must still suit the output that is already connected.
  CTransformOutputPin* output = m_pTransformFilter->m_pOutput;
  if (output && output->IsConnected())
    return m_pTransformFilter->CheckTransform(mtIn, &output->CurrentMediaType());
  return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* mt) {
  // The base goes first, so the filter's hook does not run for a type the base failed to set.
  HRESULT hr = CBasePin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransformInputPin::GetMediaType(int iPosition, CMediaType* pMediaType) {
  return iPosition < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* pSample) {
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CBaseInputPin::Receive(pSample);
  // S_FALSE is a success code but still ends the call here, so the filter only sees samples the
  // base pin answered with S_OK.
  if (hr != S_OK) return hr;
  return m_pTransformFilter->Receive(pSample);
}

STDMETHODIMP CTransformInputPin::EndOfStream() {
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pTransformFilter->EndOfStream();
}

STDMETHODIMP CTransformInputPin::BeginFlush() {
  // Taking m_csReceive here would wait for a Receive that may be blocked downstream, the very call
  // a flush has to release.
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  // The pin itself starts flushing before the news goes downstream, so new samples are turned away
  // first.
  HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->BeginFlush();
}

STDMETHODIMP CTransformInputPin::EndFlush() {
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  // The reverse of BeginFlush: downstream leaves the flush before this pin accepts samples again.
  // If that fails, the pin stays in its flushing state.
  HRESULT hr = m_pTransformFilter->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  CBasePin::NewSegment(tStart, tStop, dRate);
  return m_pTransformFilter->NewSegment(tStart, tStop, dRate);
}
