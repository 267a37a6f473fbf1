// position_pass_through.cpp: CPositionPassThru, each IMediaPosition call forwarded upstream, as
// IMediaPosition or translated to IMediaSeeking.
#include "baseclasses/position_pass_through.h"

#include <cmath>

namespace {

// Answers position calls given in seconds by passing them to whatever pin is connected upstream at
// the time of the call. Each IMediaPosition method checks its out pointer if it has one, then
// gives Forward two callables, one for a peer with IMediaPosition and one for a peer with
// IMediaSeeking; GetPeer's answer decides which of them runs. The seeking side works through the
// helpers below, which turn seconds into 100 ns units and back and let the peer itself convert
// when it counts in another format. No peer is kept between calls, so a reconnected pin is noticed
// by the next one.
constexpr double kUnitsPerSecond = 10000000.0;  // reference times count 100 ns
// Automation's booleans, the values of the CanSeek answers.
constexpr LONG kOaTrue = -1;
constexpr LONG kOaFalse = 0;

REFERENCE_TIME ToReferenceTime(REFTIME seconds) {
  // Rounded: 1.3 s is 12999999.99... units in binary floating point.
  return std::llround(seconds * kUnitsPerSecond);
}

// 25,000,000 units give 2.5 s.
REFTIME ToSeconds(REFERENCE_TIME time) {
  return static_cast<REFTIME>(time) / kUnitsPerSecond;
}

// Only a peer that says it uses another format (S_FALSE) needs its values converted: reference time
// is every peer's default, and a peer that cannot answer uses it.
bool UsesReferenceTime(IMediaSeeking* seeking) {
  return seeking->IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME) != S_FALSE;
}

// A value in the peer's time format as a reference time, and back.
HRESULT FromPeerFormat(IMediaSeeking* seeking, LONGLONG value, REFERENCE_TIME* time) {
  if (UsesReferenceTime(seeking)) {
    *time = value;
    return S_OK;
  }
  // The null source format stands for the format the peer is set to now, so it need not be queried
  // first. The peer does the conversion because only it knows how its units relate to time.
  return seeking->ConvertTimeFormat(time, &TIME_FORMAT_MEDIA_TIME, value, nullptr);
}

HRESULT ToPeerFormat(IMediaSeeking* seeking, REFERENCE_TIME time, LONGLONG* value) {
  if (UsesReferenceTime(seeking)) {
    *value = time;
    return S_OK;
  }
  // The mirror of FromPeerFormat: here the null target format means the peer's current one.
  return seeking->ConvertTimeFormat(value, nullptr, time, &TIME_FORMAT_MEDIA_TIME);
}

// What `read` gives in the peer's format, in seconds.
template <typename Read>
HRESULT ReadSeconds(IMediaSeeking* seeking, Read read, REFTIME* seconds) {
  LONGLONG value = 0;
  HRESULT hr = read(&value);
  // The caller's value is written only after both the read and the conversion have succeeded; on a
  // failure it stays as it was.
  if (FAILED(hr)) return hr;
  REFERENCE_TIME time = 0;
  hr = FromPeerFormat(seeking, value, &time);
  if (FAILED(hr)) return hr;
  *seconds = ToSeconds(time);
  return S_OK;
}

// Moves one of the two positions: the current one when current is true, else the stop position.
// The other goes as null with AM_SEEKING_NoPositioning, which tells the peer to leave it alone.
// For a peer in reference time, 1.5 s is sent as 15,000,000.
HRESULT SetAbsolute(IMediaSeeking* seeking, REFTIME seconds, bool current) {
  LONGLONG value = 0;
  HRESULT hr = ToPeerFormat(seeking, ToReferenceTime(seconds), &value);
  if (FAILED(hr)) return hr;
  return current ? seeking->SetPositions(&value, AM_SEEKING_AbsolutePositioning, nullptr,
                                         AM_SEEKING_NoPositioning)
                 : seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &value,
                                         AM_SEEKING_AbsolutePositioning);
}

// Tests one bit of the peer's full capability set. The answer is -1 or 0 and is left untouched
// when the peer cannot report its capabilities.
HRESULT HasCapability(IMediaSeeking* seeking, DWORD capability, LONG* answer) {
  DWORD capabilities = 0;
  HRESULT hr = seeking->GetCapabilities(&capabilities);
  if (FAILED(hr)) return hr;
  *answer = (capabilities & capability) ? kOaTrue : kOaFalse;
  return S_OK;
}

}  // namespace

// phr is not written, so it keeps what the caller put there. A null pPin is accepted; GetPeer then
// answers E_NOTIMPL.
CPositionPassThru::CPositionPassThru(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CUnknown(pName, pUnk), m_pPin(pPin) {}

STDMETHODIMP CPositionPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IMediaPosition)) return GetInterface(static_cast<IMediaPosition*>(this), ppv);
  // IMediaPosition derives from IDispatch, so this hands out the same base of the object as the
  // line above. Without it a request for IDispatch would fall through to CUnknown.
  if (IsEqualIID(riid, IID_IDispatch)) return GetInterface(static_cast<IDispatch*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CPositionPassThru::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP CPositionPassThru::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) {
  // Cleared although the call fails, so that a caller who overlooks the result holds no stale
  // pointer.
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CPositionPassThru::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                              DISPID* rgDispId) {
  return E_NOTIMPL;
}

STDMETHODIMP CPositionPassThru::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                       UINT* puArgErr) {
  return E_NOTIMPL;
}

// On S_OK exactly one of the two pointers is set, and the caller has to release it. On failure
// both are null and there is nothing to release.
HRESULT CPositionPassThru::GetPeer(IMediaPosition** ppMP, IMediaSeeking** ppMS) {
  *ppMP = nullptr;
  *ppMS = nullptr;
  if (!m_pPin) return E_NOTIMPL;
  IPin* peer = nullptr;
  HRESULT hr = m_pPin->ConnectedTo(&peer);
  if (FAILED(hr) || !peer) return VFW_E_NOT_CONNECTED;
  // IMediaPosition is tried first because it takes seconds as they are; IMediaSeeking is asked for
  // only when that query yields nothing.
  hr = peer->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(ppMP));
  if (FAILED(hr) || !*ppMP) {
    *ppMP = nullptr;
    hr = peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(ppMS));
    if (FAILED(hr)) *ppMS = nullptr;
  }
  // The interface just obtained carries its own reference, so the one ConnectedTo gave on the pin
  // can go, whether or not a query succeeded.
  peer->Release();
  return *ppMP || *ppMS ? S_OK : E_NOTIMPL;
}

// Runs one callable on the peer's interface and returns its result unchanged, success codes other
// than S_OK included. The reference is released right after the call, so a callable must not keep
// the pointer. The else branch needs no null test: GetPeer succeeds without a position interface
// only when it has a seeking one.
template <typename ByPosition, typename BySeeking>
HRESULT CPositionPassThru::Forward(ByPosition byPosition, BySeeking bySeeking) {
  IMediaPosition* position = nullptr;
  IMediaSeeking* seeking = nullptr;
  HRESULT hr = GetPeer(&position, &seeking);
  if (FAILED(hr)) return hr;
  if (position) {
    hr = byPosition(position);
    position->Release();
  } else {
    hr = bySeeking(seeking);
    seeking->Release();
  }
  return hr;
}

STDMETHODIMP CPositionPassThru::get_Duration(REFTIME* plength) {
  if (!plength) return E_POINTER;
  return Forward([&](IMediaPosition* p) { return p->get_Duration(plength); },
                 [&](IMediaSeeking* s) {
                   // The inner lambda only fetches the raw value; ReadSeconds does the rest. A
                   // duration of 900,000,000 from a peer in reference time comes out as 90.0.
                   return ReadSeconds(
                       s, [s](LONGLONG* v) { return s->GetDuration(v); }, plength);
                 });
}

// The true passed to SetAbsolute selects the current position, so a stop time set earlier is not
// changed by this call.
STDMETHODIMP CPositionPassThru::put_CurrentPosition(REFTIME llTime) {
  return Forward([&](IMediaPosition* p) { return p->put_CurrentPosition(llTime); },
                 [&](IMediaSeeking* s) { return SetAbsolute(s, llTime, true); });
}

STDMETHODIMP CPositionPassThru::get_CurrentPosition(REFTIME* pllTime) {
  if (!pllTime) return E_POINTER;
  return Forward([&](IMediaPosition* p) { return p->get_CurrentPosition(pllTime); },
                 [&](IMediaSeeking* s) {
                   return ReadSeconds(
                       s, [s](LONGLONG* v) { return s->GetCurrentPosition(v); }, pllTime);
                 });
}

STDMETHODIMP CPositionPassThru::get_StopTime(REFTIME* pllTime) {
  if (!pllTime) return E_POINTER;
  return Forward([&](IMediaPosition* p) { return p->get_StopTime(pllTime); },
                 [&](IMediaSeeking* s) {
                   return ReadSeconds(
                       s, [s](LONGLONG* v) { return s->GetStopPosition(v); }, pllTime);
                 });
}

// The same path as put_CurrentPosition, but false selects the stop position.
STDMETHODIMP CPositionPassThru::put_StopTime(REFTIME llTime) {
  return Forward([&](IMediaPosition* p) { return p->put_StopTime(llTime); },
                 [&](IMediaSeeking* s) { return SetAbsolute(s, llTime, false); });
}

STDMETHODIMP CPositionPassThru::get_PrerollTime(REFTIME* pllTime) {
  if (!pllTime) return E_POINTER;
  return Forward([&](IMediaPosition* p) { return p->get_PrerollTime(pllTime); },
                 [&](IMediaSeeking* s) {
                   return ReadSeconds(
                       s, [s](LONGLONG* v) { return s->GetPreroll(v); }, pllTime);
                 });
}

STDMETHODIMP CPositionPassThru::put_PrerollTime(REFTIME llTime) {
  return Forward([&](IMediaPosition* p) { return p->put_PrerollTime(llTime); },
                 [](IMediaSeeking*) { return E_NOTIMPL; });
}

// A rate is a plain factor in both interfaces, so unlike the positions it needs no conversion.
STDMETHODIMP CPositionPassThru::put_Rate(double dRate) {
  return Forward([&](IMediaPosition* p) { return p->put_Rate(dRate); },
                 [&](IMediaSeeking* s) { return s->SetRate(dRate); });
}

STDMETHODIMP CPositionPassThru::get_Rate(double* pdRate) {
  if (!pdRate) return E_POINTER;
  return Forward([&](IMediaPosition* p) { return p->get_Rate(pdRate); },
                 [&](IMediaSeeking* s) { return s->GetRate(pdRate); });
}

STDMETHODIMP CPositionPassThru::CanSeekForward(LONG* pCanSeekForward) {
  if (!pCanSeekForward) return E_POINTER;
  return Forward(
      [&](IMediaPosition* p) { return p->CanSeekForward(pCanSeekForward); },
      [&](IMediaSeeking* s) { return HasCapability(s, AM_SEEKING_CanSeekForwards, pCanSeekForward); });
}

STDMETHODIMP CPositionPassThru::CanSeekBackward(LONG* pCanSeekBackward) {
  if (!pCanSeekBackward) return E_POINTER;
  return Forward(
      [&](IMediaPosition* p) { return p->CanSeekBackward(pCanSeekBackward); },
      [&](IMediaSeeking* s) { return HasCapability(s, AM_SEEKING_CanSeekBackwards, pCanSeekBackward); });
}
