// position_pass_through.h: CPositionPassThru, IMediaPosition that passes every call to the pin
// connected upstream of a filter's input pin.
#pragma once

#include "baseclasses/unknown.h"
#include "platform/dshow.h"

// Lives inside an output pin (its owner) and answers IMediaPosition for it, the automation form of
// IMediaSeeking. Each call asks the input pin for its peer at that moment and goes to the peer's
// IMediaPosition when it has one; otherwise it becomes the matching IMediaSeeking call, with seconds
// turned into reference times (converted from the peer's time format when it uses another).
// VFW_E_NOT_CONNECTED without a peer, E_NOTIMPL when the peer can do neither.
//
// IDispatch: there is no type library to describe the interface, so GetTypeInfoCount says none and
// the late-bound methods are E_NOTIMPL; callers use the vtable.
class CPositionPassThru : public CUnknown, public IMediaPosition {
 public:
  CPositionPassThru(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin);

  DECLARE_IUNKNOWN
  // IMediaPosition and IDispatch.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                             DISPID* rgDispId) override;
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // IMediaPosition
  STDMETHODIMP get_Duration(REFTIME* plength) override;
  STDMETHODIMP put_CurrentPosition(REFTIME llTime) override;
  STDMETHODIMP get_CurrentPosition(REFTIME* pllTime) override;
  STDMETHODIMP get_StopTime(REFTIME* pllTime) override;
  STDMETHODIMP put_StopTime(REFTIME llTime) override;
  STDMETHODIMP get_PrerollTime(REFTIME* pllTime) override;
  // IMediaSeeking cannot set a preroll: E_NOTIMPL unless the peer has IMediaPosition.
  STDMETHODIMP put_PrerollTime(REFTIME llTime) override;
  STDMETHODIMP put_Rate(double dRate) override;
  STDMETHODIMP get_Rate(double* pdRate) override;
  STDMETHODIMP CanSeekForward(LONG* pCanSeekForward) override;
  STDMETHODIMP CanSeekBackward(LONG* pCanSeekBackward) override;

 private:
  // The peer's IMediaPosition or, failing that, its IMediaSeeking, with a reference; the other is
  // NULL. VFW_E_NOT_CONNECTED or E_NOTIMPL when there is neither.
  HRESULT GetPeer(IMediaPosition** ppMP, IMediaSeeking** ppMS);
  template <typename ByPosition, typename BySeeking>
  HRESULT Forward(ByPosition byPosition, BySeeking bySeeking);

  IPin* const m_pPin;  // the filter's input pin; not counted, it lives as long as the owner
};
