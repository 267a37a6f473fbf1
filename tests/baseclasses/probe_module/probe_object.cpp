// probe_object.cpp: the probe module's plain object, which allows aggregation.
#include "probe_object.h"

#include <new>

#include "probe_module.h"

// Each object copies the module's initialisation log while it is constructed, so later load and
// unload calls do not change what it reports. CreateInstance writes *phr only when allocation
// fails; on success the caller's value stands.
ProbeObject::ProbeObject(LPUNKNOWN pUnk) : CUnknown(nullptr, pUnk), m_initCalls(ProbeInitCalls()) {}

CUnknown* ProbeObject::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
  auto* object = new (std::nothrow) ProbeObject(pUnk);
  if (!object) *phr = E_OUTOFMEMORY;
  return object;
}

STDMETHODIMP ProbeObject::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (IsEqualIID(riid, IID_IProbe)) return GetInterface(static_cast<IProbe*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP ProbeObject::SetPageEvents(const char* events) {
  if (!events) return E_POINTER;
  m_pageEvents.Assign(events);
  return S_OK;
}
