// seeking_pass_through.cpp: CSeekingPassThru, each IMediaSeeking call forwarded upstream.
#include "baseclasses/seeking_pass_through.h"

// Answers IMediaSeeking by repeating each call on the pin connected upstream of the given input
// pin. Every seeking method goes through Forward, which gets the peer's interface from
// GetPeerSeeking for that one call and releases it afterwards. No position, format or rate is
// stored here, so the peer's state is the only one there is. Methods with a single required
// pointer reject null themselves; the ones whose pointers may be left out pass them on as they
// are.
CSeekingPassThru::CSeekingPassThru(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CUnknown(pName, pUnk), m_pPin(pPin) {}

STDMETHODIMP CSeekingPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IMediaSeeking)) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// On S_OK the caller owns a reference to the peer's interface. Without an input pin, or with a
// peer that has no IMediaSeeking, the answer is E_NOTIMPL; an unconnected pin gives
// VFW_E_NOT_CONNECTED.
HRESULT CSeekingPassThru::GetPeerSeeking(IMediaSeeking** ppMS) {
  *ppMS = nullptr;
  if (!m_pPin) return E_NOTIMPL;
  IPin* peer = nullptr;
  HRESULT hr = m_pPin->ConnectedTo(&peer);
  if (FAILED(hr) || !peer) return VFW_E_NOT_CONNECTED;
  hr = peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(ppMS));
  // The seeking interface holds its own reference, so the pin's is dropped whatever the query
  // gave.
  peer->Release();
  return SUCCEEDED(hr) && *ppMS ? S_OK : E_NOTIMPL;
}

// Returns the peer's result unchanged, so codes such as S_FALSE reach the caller. The reference
// ends with the call, so the callable must not keep the pointer.
template <typename Call>
HRESULT CSeekingPassThru::Forward(Call call) {
  IMediaSeeking* upstream = nullptr;
  HRESULT hr = GetPeerSeeking(&upstream);
  if (FAILED(hr)) return hr;
  hr = call(upstream);
  upstream->Release();
  return hr;
}

STDMETHODIMP CSeekingPassThru::GetCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->GetCapabilities(pCapabilities); });
}

// The value goes both ways: the caller passes the capabilities it wants and the peer writes back
// those it has.
STDMETHODIMP CSeekingPassThru::CheckCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->CheckCapabilities(pCapabilities); });
}

STDMETHODIMP CSeekingPassThru::IsFormatSupported(const GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->IsFormatSupported(pFormat); });
}

STDMETHODIMP CSeekingPassThru::QueryPreferredFormat(GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->QueryPreferredFormat(pFormat); });
}

STDMETHODIMP CSeekingPassThru::GetTimeFormat(GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->GetTimeFormat(pFormat); });
}

// S_FALSE is a regular answer here, meaning another format is in use. Code that tells formats
// apart, as UsesReferenceTime does, needs it to arrive unaltered.
STDMETHODIMP CSeekingPassThru::IsUsingTimeFormat(const GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->IsUsingTimeFormat(pFormat); });
}

// This changes the format of the peer itself, so positions read or set afterwards, by other users
// of that peer too, are in the new format.
STDMETHODIMP CSeekingPassThru::SetTimeFormat(const GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->SetTimeFormat(pFormat); });
}

STDMETHODIMP CSeekingPassThru::GetDuration(LONGLONG* pDuration) {
  if (!pDuration) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->GetDuration(pDuration); });
}

STDMETHODIMP CSeekingPassThru::GetStopPosition(LONGLONG* pStop) {
  if (!pStop) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->GetStopPosition(pStop); });
}

STDMETHODIMP CSeekingPassThru::GetCurrentPosition(LONGLONG* pCurrent) {
  if (!pCurrent) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->GetCurrentPosition(pCurrent); });
}

// Only the target is checked, because a null format is valid and stands for the peer's current
// one.
STDMETHODIMP CSeekingPassThru::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat,
                                                 LONGLONG Source, const GUID* pSourceFormat) {
  if (!pTarget) return E_POINTER;
  return Forward(
      [&](IMediaSeeking* s) { return s->ConvertTimeFormat(pTarget, pTargetFormat, Source, pSourceFormat); });
}

// Either pointer may be null when its flags ask for no positioning, so neither is checked here.
// Both go to the peer in one call, so a new start and stop are set together.
STDMETHODIMP CSeekingPassThru::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                            DWORD dwStopFlags) {
  return Forward(
      [&](IMediaSeeking* s) { return s->SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags); });
}

// Neither pointer is tested here, so how a null one is treated is up to the peer. The same holds
// for GetAvailable.
STDMETHODIMP CSeekingPassThru::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
  return Forward([&](IMediaSeeking* s) { return s->GetPositions(pCurrent, pStop); });
}

STDMETHODIMP CSeekingPassThru::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
  return Forward([&](IMediaSeeking* s) { return s->GetAvailable(pEarliest, pLatest); });
}

STDMETHODIMP CSeekingPassThru::SetRate(double dRate) {
  return Forward([&](IMediaSeeking* s) { return s->SetRate(dRate); });
}

STDMETHODIMP CSeekingPassThru::GetRate(double* pdRate) {
  if (!pdRate) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->GetRate(pdRate); });
}

STDMETHODIMP CSeekingPassThru::GetPreroll(LONGLONG* pllPreroll) {
  if (!pllPreroll) return E_POINTER;
  return Forward([&](IMediaSeeking* s) { return s->GetPreroll(pllPreroll); });
}
