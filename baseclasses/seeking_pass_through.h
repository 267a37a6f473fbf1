// seeking_pass_through.h: CSeekingPassThru, IMediaSeeking that passes every call to the pin
// connected upstream of a filter's input pin.
#pragma once

#include "baseclasses/unknown.h"
#include "platform/dshow.h"

// Lives inside an output pin (its owner) and answers IMediaSeeking for it: so a seek or a duration
// asked of the graph reaches the source through the filter. Every call asks the input pin for its
// peer at that moment: VFW_E_NOT_CONNECTED without one, E_NOTIMPL when the peer cannot seek.
class CSeekingPassThru : public CUnknown, public IMediaSeeking {
 public:
  CSeekingPassThru(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
  STDMETHODIMP CheckCapabilities(DWORD* pCapabilities) override;
  STDMETHODIMP IsFormatSupported(const GUID* pFormat) override;
  STDMETHODIMP QueryPreferredFormat(GUID* pFormat) override;
  STDMETHODIMP GetTimeFormat(GUID* pFormat) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* pFormat) override;
  STDMETHODIMP SetTimeFormat(const GUID* pFormat) override;
  STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
  STDMETHODIMP ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                 const GUID* pSourceFormat) override;
  STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                            DWORD dwStopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
  STDMETHODIMP SetRate(double dRate) override;
  STDMETHODIMP GetRate(double* pdRate) override;
  STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

 private:
  // The upstream pin's IMediaSeeking, with a reference, or the reason there is none.
  HRESULT GetPeerSeeking(IMediaSeeking** ppMS);
  template <typename Call>
  HRESULT Forward(Call call);

  IPin* const m_pPin;  // the filter's input pin; not counted, it lives as long as the owner
};
