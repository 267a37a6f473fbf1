// base_pin.h: CBasePin, IPin with the connection protocol, and IQualityControl.
#pragma once

#include <atomic>

#include "baseclasses/base_filter.h"
#include "baseclasses/crit_sec.h"
#include "baseclasses/media_type.h"
#include "baseclasses/unknown.h"
#include "platform/dshow.h"

// A pin lives inside its filter: its references are the filter's (AddRef and Release go to the
// filter), so a pin never keeps its filter alive on its own. Connection and disconnection run under
// the filter lock *m_pLock, and only while the filter is stopped (unless CanReconnectWhenActive).
//
// Locks: *m_pLock (the filter's), then m_csConnection, a leaf that guards the peer pointer, the
// connection type and (input pins) the allocator: taken only to read or change them and to AddRef a
// peer being handed out, never while calling out, so a streaming thread may ask ConnectedTo,
// ConnectionMediaType or GetAllocator while Stop holds the filter lock and waits for that thread.
// A peer or allocator let go is released after the lock is left.
//
// Connect: with a fully given type, that type only; otherwise the receiving pin's types, then this
// pin's own (the other way round with m_bTryMyTypesFirst), each one matching the partial type. For
// each candidate: CheckConnect, CheckMediaType, SetMediaType, the peer's ReceiveConnection, then
// CompleteConnect; any failure undoes the attempt with BreakConnect.
class CBasePin : public CUnknown, public IPin, public IQualityControl {
 public:
  CBasePin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName,
           PIN_DIRECTION dir);
  ~CBasePin() override;

  DECLARE_IUNKNOWN
  // IPin and IQualityControl.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // The filter's count.
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  // IPin
  STDMETHODIMP Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pPin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* pInfo) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* pPinDir) override;
  STDMETHODIMP QueryId(LPWSTR* Id) override;
  // S_OK when CheckMediaType accepts the type, else S_FALSE.
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pmt) override;
  // The types of GetMediaType.
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
  // E_NOTIMPL: every pin of the other direction carries this pin's data.
  STDMETHODIMP QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
  STDMETHODIMP EndOfStream() override;
  // Keeps the segment (CurrentStartTime, CurrentStopTime, CurrentRate).
  STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

  // IQualityControl. Notify: E_NOTIMPL unless a derived pin handles quality messages.
  STDMETHODIMP Notify(IBaseFilter* pSender, Quality q) override;
  STDMETHODIMP SetSink(IQualityControl* piqc) override;

  // What a derived pin decides.
  // S_OK for a type the pin takes; any other result refuses it.
  virtual HRESULT CheckMediaType(const CMediaType* pmt) = 0;
  // Records the connection type (CurrentMediaType).
  virtual HRESULT SetMediaType(const CMediaType* pmt);
  // The peer is of the other direction (VFW_E_INVALID_DIRECTION).
  virtual HRESULT CheckConnect(IPin* pPin);
  // Undoes CheckConnect and CompleteConnect; called when a connection fails or ends.
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin* pReceivePin);
  // Preferred types from position 0: S_OK, VFW_S_NO_MORE_ITEMS past the last; this default offers
  // none (E_UNEXPECTED).
  virtual HRESULT GetMediaType(int iPosition, CMediaType* pMediaType);
  virtual LONG GetMediaTypeVersion() { return m_TypeVersion; }
  void IncrementTypeVersion() { ++m_TypeVersion; }

  // State changes of the filter, for connected pins.
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive();
  virtual HRESULT Run(REFERENCE_TIME tStart) { return S_OK; }

  BOOL IsConnected() const;
  // The peer, without a reference: for code that holds the filter lock or runs while the filter is
  // active, when the connection cannot change. Others use ConnectedTo.
  IPin* GetConnected() const;
  BOOL IsStopped() const { return m_pFilter->IsStopped(); }
  CMediaType& CurrentMediaType() { return m_mt; }
  LPCWSTR Name() const { return m_pName; }
  REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
  REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
  double CurrentRate() const { return m_dRate; }
  BOOL CanReconnectWhenActive() const { return m_bCanReconnectWhenActive; }
  void SetReconnectWhenActive(BOOL bCanReconnect) { m_bCanReconnectWhenActive = bCanReconnect; }

 protected:
  // Connection steps, overridable as in the protocol above.
  virtual HRESULT AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt);
  virtual HRESULT TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum);
  virtual HRESULT AttemptConnection(IPin* pReceivePin, const CMediaType* pmt);
  // Disconnect without the state test.
  HRESULT DisconnectInternal();
  // The peer with a reference for the caller, or NULL.
  IPin* PeerWithReference() const;

  WCHAR m_pName[MAX_PIN_NAME] = {};
  IPin* m_Connected = nullptr;  // counted reference to the peer; written under m_csConnection
  const PIN_DIRECTION m_dir;
  CCritSec* const m_pLock;
  std::atomic<BOOL> m_bRunTimeError{FALSE};
  BOOL m_bCanReconnectWhenActive = FALSE;
  BOOL m_bTryMyTypesFirst = FALSE;
  CBaseFilter* const m_pFilter;
  IQualityControl* m_pQSink = nullptr;  // not counted
  std::atomic<LONG> m_TypeVersion{1};
  CMediaType m_mt;  // the connection type; written under m_csConnection
  mutable CCritSec m_csConnection;
  REFERENCE_TIME m_tStart = 0;
  REFERENCE_TIME m_tStop = 0;
  double m_dRate = 1.0;

 private:
  // Forgets a failed attempt: the peer, the recorded type, whatever CheckConnect set up.
  void AbandonAttempt();
  // m_Connected becomes pPin (counted); the old peer and, when clearing, the type are let go.
  void SetConnected(IPin* pPin);
  void ClearConnection();
};
