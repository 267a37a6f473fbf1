// transform_input_pin.h: CTransformInputPin, the input pin of a CTransformFilter.
#pragma once

#include "baseclasses/base_input_pin.h"

class CTransformFilter;

// Asks its filter: CheckInputType (and CheckTransform against a connected output), the connection
// hooks, Receive and the stream events, which it takes under the filter's locks.
class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(LPCTSTR pObjectName, CTransformFilter* pTransformFilter, HRESULT* phr, LPCWSTR pName);

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT CheckMediaType(const CMediaType* mtIn) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  // The input offers no types of its own.
  HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;

  STDMETHODIMP Receive(IMediaSample* pSample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

 protected:
  CTransformFilter* const m_pTransformFilter;
};
