// base_output_pin.h: CBaseOutputPin, an output pin that negotiates the allocator with the
// downstream IMemInputPin and delivers samples and stream events.
#pragma once

#include "baseclasses/base_pin.h"

// CompleteConnect decides the allocator: the downstream pin's own (GetAllocator), else a
// CMemAllocator of ours (InitAllocator), sized by DecideBufferSize from the downstream pin's
// requirements, and announced with NotifyAllocator. Active commits it, Inactive decommits it.
class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName);
  ~CBaseOutputPin() override;

  // Needs IMemInputPin on the peer.
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;

  HRESULT Active() override;
  HRESULT Inactive() override;

  // Sets the buffer count and size on pAlloc (SetProperties); pProp holds the downstream pin's
  // requirements, with an alignment of at least 1.
  virtual HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) = 0;
  virtual HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc);
  // Our own allocator, with one reference.
  virtual HRESULT InitAllocator(IMemAllocator** ppAlloc);

  // A buffer of the allocator (it may wait for one). E_NOINTERFACE without an allocator.
  virtual HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                    REFERENCE_TIME* pEndTime, DWORD dwFlags);
  // To the downstream pin; VFW_E_NOT_CONNECTED when there is none.
  virtual HRESULT Deliver(IMediaSample* pSample);
  virtual HRESULT DeliverEndOfStream();
  virtual HRESULT DeliverBeginFlush();
  virtual HRESULT DeliverEndFlush();
  virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  // Stream events come to input pins only: E_UNEXPECTED.
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  IMemAllocator* Allocator() const { return m_pAllocator; }

 protected:
  IMemAllocator* m_pAllocator = nullptr;  // counted
  IMemInputPin* m_pInputPin = nullptr;    // the peer's, counted

 private:
  // A stream event to the peer, held for the call.
  template <typename Call>
  HRESULT ToPeer(Call call);
};
