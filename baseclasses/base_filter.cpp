// base_filter.cpp: CBaseFilter's state changes, graph membership, clock and pin lookup.
#include "baseclasses/base_filter.h"

#include <new>

#include "baseclasses/base_pin.h"
#include "baseclasses/enum_pins.h"

namespace {

// Copies at most capacity - 1 characters and always terminates, so capacity must be at least 1.
// With capacity 4, "video" becomes "vid" and a terminator; a null source gives an empty string.
void CopyName(WCHAR* target, size_t capacity, LPCWSTR source) {
  size_t i = 0;
  if (source) {
    for (; i + 1 < capacity && source[i] != 0; ++i) target[i] = source[i];
  }
  target[i] = 0;
}

// Runs until both strings end together. For "in" and "input" the terminator meets 'p' at index 2
// and the result is false, so neither string is read past its end. Case matters, and neither
// pointer may be null.
bool SameName(LPCWSTR a, LPCWSTR b) {
  for (; *a != 0 || *b != 0; ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}

}  // namespace

CBaseFilter::CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid)
    : CUnknown(pName, pUnk), m_clsid(clsid), m_pLock(pLock) {}

CBaseFilter::~CBaseFilter() {
  if (m_pClock) m_pClock->Release();
}

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IBaseFilter)) return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  if (IsEqualIID(riid, IID_IMediaFilter)) return GetInterface(static_cast<IMediaFilter*>(this), ppv);
  if (IsEqualIID(riid, IID_IPersist)) return GetInterface(static_cast<IPersist*>(this), ppv);
  if (IsEqualIID(riid, IID_IAMovieSetup)) return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* pClsID) {
  if (!pClsID) return E_POINTER;
  *pClsID = m_clsid;
  return S_OK;
}

// Does nothing to the pins when already stopped. Otherwise the state changes only after the loop,
// so the filter still counts as active while its pins shut down.
STDMETHODIMP CBaseFilter::Stop() {
  CAutoLock lock(m_pLock);
  HRESULT result = S_OK;
  if (m_State != State_Stopped) {
    for (int i = 0, count = GetPinCount(); i < count; ++i) {
      CBasePin* pin = GetPin(i);
      if (!pin || !pin->IsConnected()) continue;
      HRESULT hr = pin->Inactive();
      // Keeps the first failure but goes on, so that one failing pin does not leave the others
      // active. The filter ends up stopped either way.
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  m_State = State_Stopped;
  return result;
}

STDMETHODIMP CBaseFilter::Pause() {
  CAutoLock lock(m_pLock);
  // Pins are activated only on the way out of Stopped. From Running, just the state changes and no
  // pin is called.
  if (m_State == State_Stopped) {
    for (int i = 0, count = GetPinCount(); i < count; ++i) {
      CBasePin* pin = GetPin(i);
      if (!pin || !pin->IsConnected()) continue;
      HRESULT hr = pin->Active();
      if (FAILED(hr)) return hr;
    }
  }
  m_State = State_Paused;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME tStart) {
  CAutoLock lock(m_pLock);
  {
    // Set before any pin is activated or run, so a thread that starts streaming then already
    // measures from the new start time. A Run while running also updates it, without telling the
    // pins again.
    CAutoLock info(&m_csInfo);
    m_tStart = tStart;
  }
  if (m_State == State_Stopped) {
    // Goes through Pause so that pins see Active before Run. Pause takes *m_pLock again on this
    // thread, so that lock must be recursive.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  if (m_State != State_Running) {
    for (int i = 0, count = GetPinCount(); i < count; ++i) {
      CBasePin* pin = GetPin(i);
      if (!pin || !pin->IsConnected()) continue;
      HRESULT hr = pin->Run(tStart);
      if (FAILED(hr)) return hr;
    }
  }
  m_State = State_Running;
  return S_OK;
}

// Answers at once from the atomic state, without the filter lock and whatever the timeout, because
// Stop, Pause and Run finish their change before they return.
STDMETHODIMP CBaseFilter::GetState(DWORD dwMSecs, FILTER_STATE* State) {
  if (!State) return E_POINTER;
  *State = m_State;
  return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* pClock) {
  CAutoLock lock(m_pLock);
  if (pClock) pClock->AddRef();
  IReferenceClock* old = nullptr;
  {
    CAutoLock info(&m_csInfo);
    old = m_pClock;
    m_pClock = pClock;
  }
  // Released outside m_csInfo, which is a leaf: the clock's last Release may run foreign code. The
  // new clock was counted before the swap, so setting the same clock again is harmless.
  if (old) old->Release();
  return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** pClock) {
  if (!pClock) return E_POINTER;
  CAutoLock info(&m_csInfo);
  *pClock = m_pClock;
  if (m_pClock) m_pClock->AddRef();
  return S_OK;
}

// Copies the clock, with a reference, and the start time together under m_csInfo, then asks the
// clock with no lock held. In units of 100 ns, a clock at 1,500,000 and a start of 1,000,000 give
// 500,000, which is 50 ms. Before the start time the result is negative.
HRESULT CBaseFilter::StreamTime(REFERENCE_TIME* prtStream) {
  if (!prtStream) return E_POINTER;
  IReferenceClock* clock = nullptr;
  REFERENCE_TIME start = 0;
  {
    CAutoLock info(&m_csInfo);
    clock = m_pClock;
    if (clock) clock->AddRef();
    start = m_tStart;
  }
  if (!clock) return VFW_E_NO_CLOCK;
  REFERENCE_TIME now = 0;
  HRESULT hr = clock->GetTime(&now);
  clock->Release();
  if (FAILED(hr)) return hr;
  *prtStream = now - start;
  return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new (std::nothrow) CEnumPins(this, nullptr);
  return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

// Gives the first pin whose name matches exactly, with a reference for the caller; *ppPin stays
// null on failure.
STDMETHODIMP CBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  *ppPin = nullptr;
  if (!Id) return E_POINTER;
  CAutoLock lock(m_pLock);
  for (int i = 0, count = GetPinCount(); i < count; ++i) {
    CBasePin* pin = GetPin(i);
    if (pin && SameName(pin->Name(), Id)) {
      *ppPin = pin;
      pin->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
  if (!pInfo) return E_POINTER;
  CAutoLock info(&m_csInfo);
  CopyName(pInfo->achName, MAX_FILTER_NAME, m_pName);
  pInfo->pGraph = m_pGraph;
  // The caller owns this reference and must release pGraph, although the filter itself holds none.
  if (m_pGraph) m_pGraph->AddRef();
  return S_OK;
}

// A null pGraph means leaving the graph: the sink, the graph pointer and the name are all cleared.
// A graph without IMediaEventSink is accepted, and NotifyEvent then returns E_NOTIMPL.
STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
  CAutoLock lock(m_pLock);
  IMediaEventSink* sink = nullptr;
  if (pGraph && FAILED(pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink))))
    sink = nullptr;
  // The sink is the graph's own: keeping a reference would keep the graph alive through us.
  m_pSink = sink;
  if (sink) sink->Release();
  CAutoLock info(&m_csInfo);
  m_pGraph = pGraph;
  CopyName(m_pName, MAX_FILTER_NAME, pGraph ? pName : nullptr);
  return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR* pVendorInfo) {
  return E_NOTIMPL;
}

HRESULT CBaseFilter::NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) {
  // Reads the atomic pointer once, so the test and the call use the same sink even if
  // JoinFilterGraph changes it in between.
  IMediaEventSink* sink = m_pSink;
  if (!sink) return E_NOTIMPL;
  if (EventCode == EC_COMPLETE && EventParam2 == 0)
    EventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  return sink->Notify(EventCode, EventParam1, EventParam2);
}

// The media type is not passed on, since IFilterGraph::Reconnect takes only the pin.
HRESULT CBaseFilter::ReconnectPin(IPin* pPin, const AM_MEDIA_TYPE* pmt) {
  if (!m_pGraph) return VFW_E_NOT_IN_GRAPH;
  return m_pGraph->Reconnect(pPin);
}

namespace {

// The system's filter mapper, with a reference.
HRESULT OpenFilterMapper(IFilterMapper2** ppMapper) {
  *ppMapper = nullptr;
  return CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                          reinterpret_cast<void**>(ppMapper));
}

}  // namespace

// The setup data must carry a class identifier and a name, as both are used without a check. COM
// must be initialised on the calling thread, or creating the mapper fails and that error is
// returned.
STDMETHODIMP CBaseFilter::Register() {
  const AMOVIESETUP_FILTER* setup = GetSetupData();
  if (!setup) return S_FALSE;
  IFilterMapper2* mapper = nullptr;
  HRESULT hr = OpenFilterMapper(&mapper);
  if (FAILED(hr)) return hr;
  REGFILTER2 data = {};
  // Version 1 selects the cPins and rgPins members of the REGFILTER2 union. The pin array stays
  // owned by the setup data.
  data.dwVersion = 1;
  data.dwMerit = setup->dwMerit;
  data.cPins = setup->nPins;
  data.rgPins = setup->lpPin;
  hr = mapper->RegisterFilter(*setup->clsID, setup->strName, nullptr, &CLSID_LegacyAmFilterCategory, nullptr,
                              &data);
  mapper->Release();
  return hr;
}

// Must name the same category and class identifier as Register, or the mapper will not find the
// entry.
STDMETHODIMP CBaseFilter::Unregister() {
  const AMOVIESETUP_FILTER* setup = GetSetupData();
  if (!setup) return S_FALSE;
  IFilterMapper2* mapper = nullptr;
  HRESULT hr = OpenFilterMapper(&mapper);
  if (FAILED(hr)) return hr;
  hr = mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *setup->clsID);
  mapper->Release();
  return hr;
}
