// base_filter.h: CBaseFilter, IBaseFilter (with IMediaFilter, IPersist) and IAMovieSetup over the
// pins that a derived class provides.
#pragma once

#include <atomic>

#include "baseclasses/crit_sec.h"
#include "baseclasses/setup_data.h"
#include "baseclasses/unknown.h"
#include "platform/dshow.h"

class CBasePin;

// State changes run under the filter lock *m_pLock, which the derived class owns and shares with its
// pins. Stop, Pause and Run change the state and tell every connected pin (Active on the way out of
// Stopped, Run, Inactive on the way back). The filter keeps no reference on its graph, which holds
// the filter (JoinFilterGraph), nor on the graph's event sink.
//
// Locks: *m_pLock, then m_csInfo, a leaf that guards the clock, the start time of Run, the graph
// and the filter's name, so that StreamTime, GetSyncSource and QueryFilterInfo, which streaming
// threads ask, never wait for the filter lock that Stop holds while it waits for them.
class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
 public:
  CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid);
  CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid, HRESULT* phr)
      : CBaseFilter(pName, pUnk, pLock, clsid) {}
  ~CBaseFilter() override;

  DECLARE_IUNKNOWN
  // IBaseFilter, IMediaFilter, IPersist and IAMovieSetup.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPersist
  STDMETHODIMP GetClassID(CLSID* pClsID) override;

  // IMediaFilter
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME tStart) override;
  STDMETHODIMP GetState(DWORD dwMSecs, FILTER_STATE* State) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* pClock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** pClock) override;

  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** ppEnum) override;
  // By pin name (the pins' QueryId).
  STDMETHODIMP FindPin(LPCWSTR Id, IPin** ppPin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* pInfo) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* pVendorInfo) override;

  // IAMovieSetup: registers GetSetupData() under the filter's class identifier (S_FALSE without it).
  STDMETHODIMP Register() override;
  STDMETHODIMP Unregister() override;

  // The pins, numbered from 0; GetPin gives no reference.
  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int n) = 0;
  // Changes with every change of the set of pins, so enumerators can tell they are out of date.
  virtual LONG GetPinVersion() { return m_PinVersion; }
  void IncrementPinVersion() { ++m_PinVersion; }

  virtual LPAMOVIESETUP_FILTER GetSetupData() { return nullptr; }

  BOOL IsActive() const { return m_State != State_Stopped; }
  BOOL IsStopped() const { return m_State == State_Stopped; }
  IFilterGraph* GetFilterGraph() const { return m_pGraph; }
  // The clock's time less the start time of Run; VFW_E_NO_CLOCK without a clock.
  virtual HRESULT StreamTime(REFERENCE_TIME* prtStream);

  // To the graph's event sink, if the filter is in a graph. EC_COMPLETE names this filter when the
  // second parameter is 0.
  HRESULT NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2);
  // Asks the graph to reconnect pPin (the media type is a hint the graph may not take).
  HRESULT ReconnectPin(IPin* pPin, const AM_MEDIA_TYPE* pmt);

 protected:
  std::atomic<FILTER_STATE> m_State{State_Stopped};  // read by streaming threads without the lock
  IReferenceClock* m_pClock = nullptr;               // counted reference, written under m_csInfo
  REFERENCE_TIME m_tStart = 0;                       // stream time 0 on the clock, from Run
  CLSID m_clsid;
  CCritSec* const m_pLock;
  WCHAR m_pName[MAX_FILTER_NAME] = {};             // the name the graph gave, empty outside a graph
  IFilterGraph* m_pGraph = nullptr;                // not counted
  std::atomic<IMediaEventSink*> m_pSink{nullptr};  // not counted: it belongs to the graph
  std::atomic<LONG> m_PinVersion{1};
  mutable CCritSec m_csInfo;
};
