// base_allocator.cpp: CBaseAllocator's commit protocol, blocking GetBuffer and free list.
#include "baseclasses/base_allocator.h"

// Lends out a fixed pool of media samples between a commit and a decommit. Samples go from the
// free list through GetBuffer to the user and come back through ReleaseBuffer, and the pool is
// whole when m_lFree equals m_lAllocated. This code only reads m_lAllocated, so the derived class
// must keep it true. SetProperties has to come before Commit, which refuses a count or size of
// zero.
CBaseAllocator::CBaseAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr) : CUnknown(pName, pUnk) {}

CBaseAllocator::~CBaseAllocator() {
  if (m_pNotify) m_pNotify->Release();
}

STDMETHODIMP CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IMemAllocator) || IsEqualIID(riid, IID_IMemAllocatorCallbackTemp))
    return GetInterface(static_cast<IMemAllocatorCallbackTemp*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) {
  if (!pRequest || !pActual) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_bCommitted) return VFW_E_ALREADY_COMMITTED;
  // While a decommit waits for buffers m_bCommitted is already FALSE, so this second test is
  // needed: with 4 samples made and 3 free, the properties stay as they are.
  if (m_lAllocated != m_lFree) return VFW_E_BUFFERS_OUTSTANDING;
  m_lCount = pRequest->cBuffers;
  m_lSize = pRequest->cbBuffer;
  m_lAlignment = pRequest->cbAlign;
  m_lPrefix = pRequest->cbPrefix;
  m_bChanged = TRUE;
  *pActual = *pRequest;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pProps) {
  if (!pProps) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_Lock);
  pProps->cBuffers = m_lCount;
  pProps->cbBuffer = m_lSize;
  pProps->cbAlign = m_lAlignment;
  pProps->cbPrefix = m_lPrefix;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::Commit() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_bCommitted) return S_OK;
  if (m_lCount <= 0 || m_lSize <= 0) return VFW_E_SIZENOTSET;
  // A decommit still waiting for buffers is called off: they come back to a committed allocator.
  m_bDecommitInProgress = FALSE;
  HRESULT hr = Alloc();
  if (FAILED(hr)) return hr;
  // Cleared only after Alloc succeeds, so Alloc can still see that the properties changed.
  m_bChanged = FALSE;
  m_bCommitted = TRUE;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::Decommit() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!m_bCommitted) return S_OK;
  m_bCommitted = FALSE;
  if (m_lFree == m_lAllocated) {
    Free();
  } else {
    m_bDecommitInProgress = TRUE;
  }
  m_BufferFreed.notify_all();
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime,
                                       REFERENCE_TIME* pEndTime, DWORD dwFlags) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = nullptr;
  CMediaSample* sample = nullptr;
  {
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
      // Tested again after each wake, because a decommit may have ended the wait or another thread
      // may have taken the buffer first.
      if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
      sample = RemoveFree();
      if (sample) break;
      if (dwFlags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
      m_BufferFreed.wait(lock);
    }
  }
  // The sample's reference keeps the allocator alive until the sample comes back.
  NonDelegatingAddRef();
  sample->m_cRef = 1;
  *ppBuffer = sample;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* pBuffer) {
  if (!pBuffer) return E_POINTER;
  IMemAllocatorNotifyCallbackTemp* notify = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    AddFree(static_cast<CMediaSample*>(pBuffer));
    // With 3 samples made and 2 free, the return of the third levels the counts and frees the pool
    // that Decommit had to leave standing.
    if (m_bDecommitInProgress && m_lFree == m_lAllocated) {
      m_bDecommitInProgress = FALSE;
      Free();
    }
    m_BufferFreed.notify_one();
    notify = m_pNotify;
    // This reference keeps the callback alive if SetNotify replaces it while it is being called
    // without the lock.
    if (notify) notify->AddRef();
  }
  if (notify) {
    notify->NotifyRelease();
    notify->Release();
  }
  // Gives back the reference that GetBuffer took. It comes last because it may destroy the
  // allocator.
  NonDelegatingRelease();
  return S_OK;
}

STDMETHODIMP CBaseAllocator::SetNotify(IMemAllocatorNotifyCallbackTemp* pNotify) {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (pNotify) pNotify->AddRef();
  if (m_pNotify) m_pNotify->Release();
  m_pNotify = pNotify;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetFreeCount(LONG* plBuffersFree) {
  if (!plBuffersFree) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_Lock);
  *plBuffersFree = m_lFree;
  return S_OK;
}

// The caller holds m_Lock. The list is a stack, so the sample returned last goes out first.
void CBaseAllocator::AddFree(CMediaSample* pSample) {
  pSample->m_pNext = m_pFreeHead;
  m_pFreeHead = pSample;
  ++m_lFree;
}

CMediaSample* CBaseAllocator::RemoveFree() {
  CMediaSample* sample = m_pFreeHead;
  if (!sample) return nullptr;
  m_pFreeHead = sample->m_pNext;
  sample->m_pNext = nullptr;
  --m_lFree;
  return sample;
}
