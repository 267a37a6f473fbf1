// base_allocator.h: CBaseAllocator, the IMemAllocator protocol (properties, commit and decommit, a
// blocking GetBuffer, the free list) over buffers that a derived class makes.
#pragma once

#include <condition_variable>
#include <mutex>

#include "baseclasses/media_sample.h"
#include "baseclasses/unknown.h"

// Commit makes the buffers (Alloc) and lets GetBuffer hand them out; GetBuffer waits while every
// buffer is out. Decommit wakes every waiter (they fail with VFW_E_NOT_COMMITTED) and frees the
// buffers (Free) as soon as the last one is back. Each sample that is out holds a reference on the
// allocator, so the allocator outlives its buffers.
//
// m_Lock guards all of the state below; it is a leaf: no call leaves the allocator with it held.
class CBaseAllocator : public CUnknown, public IMemAllocatorCallbackTemp {
 public:
  CBaseAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr);
  ~CBaseAllocator() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMemAllocator. SetProperties takes the request as it is (a derived class rounds it); it fails
  // with VFW_E_ALREADY_COMMITTED while committed and VFW_E_BUFFERS_OUTSTANDING while buffers are out.
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* pProps) override;
  STDMETHODIMP Commit() override;
  STDMETHODIMP Decommit() override;
  // AM_GBF_NOWAIT: VFW_E_TIMEOUT instead of waiting for a free buffer. The times are not used.
  STDMETHODIMP GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                         DWORD dwFlags) override;
  STDMETHODIMP ReleaseBuffer(IMediaSample* pBuffer) override;

  // IMemAllocatorCallbackTemp
  STDMETHODIMP SetNotify(IMemAllocatorNotifyCallbackTemp* pNotify) override;
  STDMETHODIMP GetFreeCount(LONG* plBuffersFree) override;

 protected:
  // Makes m_lCount buffers of m_lSize bytes (m_lAlignment, m_lPrefix) and puts them on the free
  // list with AddFree; S_FALSE keeps buffers that still fit. Called under m_Lock.
  virtual HRESULT Alloc() = 0;
  // Frees every buffer; all are back on the free list. Called under m_Lock.
  virtual void Free() = 0;

  // Free-list access for Alloc and Free.
  void AddFree(CMediaSample* pSample);
  CMediaSample* RemoveFree();

  std::mutex m_Lock;
  std::condition_variable m_BufferFreed;
  CMediaSample* m_pFreeHead = nullptr;
  LONG m_lFree = 0;       // samples on the free list
  LONG m_lAllocated = 0;  // samples that exist
  LONG m_lCount = 0;
  LONG m_lSize = 0;
  LONG m_lAlignment = 0;
  LONG m_lPrefix = 0;
  BOOL m_bChanged = FALSE;  // properties set since the buffers were made
  BOOL m_bCommitted = FALSE;
  BOOL m_bDecommitInProgress = FALSE;
  IMemAllocatorNotifyCallbackTemp* m_pNotify = nullptr;
};
