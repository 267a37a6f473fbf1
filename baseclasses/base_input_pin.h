// base_input_pin.h: CBaseInputPin, an input pin with IMemInputPin: the allocator, sample checks
// and flushing.
#pragma once

#include <atomic>

#include "baseclasses/base_pin.h"

// Receive checks that samples may flow (CheckStreaming) and that a type attached to a sample is
// acceptable (CheckMediaType), and keeps the sample's properties in m_SampleProps for the derived
// pin; a derived pin calls it first. Flushing refuses samples from BeginFlush to EndFlush.
class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName);
  ~CBaseInputPin() override;

  DECLARE_IUNKNOWN
  // IMemInputPin, then CBasePin's.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMemInputPin. GetAllocator offers a CMemAllocator made on first demand; NotifyAllocator keeps
  // the one the upstream pin chose.
  STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
  // E_NOTIMPL: no requirements.
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
  STDMETHODIMP Receive(IMediaSample* pSample) override;
  STDMETHODIMP ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) override;
  // S_OK when Receive may wait: some downstream pin of the filter may, or none is connected.
  STDMETHODIMP ReceiveCanBlock() override;

  // IPin: the flushing flag; a derived pin passes the flush on.
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  // Releases the allocator.
  HRESULT BreakConnect() override;
  // Decommits the allocator, which ends an upstream wait for a buffer.
  HRESULT Inactive() override;

  // S_OK while samples may flow; S_FALSE while flushing; VFW_E_WRONG_STATE when stopped;
  // VFW_E_RUNTIME_ERROR after a stream error.
  virtual HRESULT CheckStreaming();
  // Passes a quality message upstream: to the sink set with SetSink, else to the peer.
  HRESULT PassNotify(Quality& q);

  BOOL IsReadOnly() const { return m_bReadOnly; }
  BOOL IsFlushing() const { return m_bFlushing; }
  // The properties of the sample being received.
  AM_SAMPLE2_PROPERTIES* SampleProps() { return &m_SampleProps; }
  // Whether pmt is the type attached to the sample being received, while Receive checks it: a
  // filter that records the types it accepts can tell a change within the stream from a connection.
  bool IsCheckingSampleType(const AM_MEDIA_TYPE* pmt) const {
    return pmt != nullptr && pmt == m_pSampleTypeInCheck.load();
  }

 protected:
  IMemAllocator* m_pAllocator = nullptr;  // counted; written under m_csConnection
  BOOL m_bReadOnly = FALSE;
  std::atomic<BOOL> m_bFlushing{FALSE};
  AM_SAMPLE2_PROPERTIES m_SampleProps = {};

 private:
  AM_MEDIA_TYPE m_mtAttached = {};  // a sample's type, when it was read without IMediaSample2
  std::atomic<const AM_MEDIA_TYPE*> m_pSampleTypeInCheck{nullptr};
};
