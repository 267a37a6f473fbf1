// mem_allocator.cpp: CMemAllocator, buffers carved from one aligned block.
#include "baseclasses/mem_allocator.h"

#include <cstdint>
#include <new>

// Serves sample buffers from one heap block. SetProperties validates and rounds the request, Alloc
// carves the block into equal spans with one free-listed sample each, and Free takes both down.
// Alloc's pointer arithmetic relies on SetProperties' rounding, and the m_lAllocated fields record
// the current layout so that an unchanged one is reused.
CMemAllocator::CMemAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseAllocator(pName, pUnk, phr) {}

CMemAllocator::~CMemAllocator() {
  // Outstanding samples hold references, so every sample is back by now.
  std::lock_guard<std::mutex> lock(m_Lock);
  // Must run here: once the base destructor starts, a virtual call no longer reaches this
  // override.
  Free();
}

CUnknown* CMemAllocator::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
  CUnknown* allocator = new (std::nothrow) CMemAllocator(TEXT("CMemAllocator"), pUnk, phr);
  if (!allocator && phr) *phr = E_OUTOFMEMORY;
  return allocator;
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) {
  if (!pRequest || !pActual) return E_POINTER;
  const LONG align = pRequest->cbAlign;
  // A power of two has one bit set: 8 & 7 is 0, but 12 & 11 is 8 and is refused.
  if (align <= 0 || (align & (align - 1)) != 0) return VFW_E_BADALIGN;
  if (pRequest->cBuffers <= 0 || pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0) return E_INVALIDARG;

  // Round prefix + size up to the alignment, so every buffer after the first stays aligned.
  const int64_t span = int64_t{pRequest->cbPrefix} + pRequest->cbBuffer;
  // Prefix 4, size 10, alignment 8: span 14 rounds to 16, so cbBuffer becomes 12.
  const int64_t rounded = (span + align - 1) / align * align;
  // Computed in 64 bits; the extra align is the slack Alloc adds to its total.
  if (rounded > INT32_MAX || rounded * pRequest->cBuffers + align > INT32_MAX) return E_OUTOFMEMORY;

  ALLOCATOR_PROPERTIES request = *pRequest;
  request.cbBuffer = static_cast<LONG>(rounded - pRequest->cbPrefix);
  return CBaseAllocator::SetProperties(&request, pActual);
}

HRESULT CMemAllocator::Alloc() {
  const bool fits = m_pBuffer && m_lAllocated == m_lCount && m_lAllocatedSize == m_lSize &&
                    m_lAllocatedPrefix == m_lPrefix && m_lAllocatedAlignment == m_lAlignment;
  if (fits) return S_FALSE;
  Free();

  const size_t span = static_cast<size_t>(m_lPrefix) + static_cast<size_t>(m_lSize);
  const size_t total = span * static_cast<size_t>(m_lCount) + static_cast<size_t>(m_lAlignment);
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[total]);
  if (!block) return E_OUTOFMEMORY;

  // The first buffer's data pointer is aligned; span is a multiple of the alignment.
  const uintptr_t base = reinterpret_cast<uintptr_t>(block.get()) + static_cast<uintptr_t>(m_lPrefix);
  // Base 0x1005 with alignment 16 gives 0x1010; the shift stays below m_lAlignment, which total
  // includes.
  const uintptr_t aligned = (base + m_lAlignment - 1) & ~static_cast<uintptr_t>(m_lAlignment - 1);
  BYTE* data = block.get() + (aligned - reinterpret_cast<uintptr_t>(block.get()));

  for (LONG i = 0; i < m_lCount; ++i, data += span) {
    CMediaSample* sample =
        new (std::nothrow) CMediaSample(TEXT("CMemAllocator sample"), this, nullptr, data, m_lSize);
    if (!sample) {
      // Deletes the samples made so far; the local block frees itself on return.
      Free();
      return E_OUTOFMEMORY;
    }
    AddFree(sample);
    ++m_lAllocated;
  }
  m_pBuffer = std::move(block);
  m_lAllocatedSize = m_lSize;
  m_lAllocatedPrefix = m_lPrefix;
  m_lAllocatedAlignment = m_lAlignment;
  return S_OK;
}

void CMemAllocator::Free() {
  // Each decrement pairs with Alloc's increment, and samples go before the memory they point into.
  while (CMediaSample* sample = RemoveFree()) {
    delete sample;
    --m_lAllocated;
  }
  m_pBuffer.reset();
}

HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  *ppAllocator = nullptr;
  HRESULT hr = S_OK;
  CUnknown* allocator = CMemAllocator::CreateInstance(nullptr, &hr);
  if (!allocator) return hr;
  // This temporary reference makes the final release delete the object if the query fails.
  allocator->NonDelegatingAddRef();
  hr = allocator->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(ppAllocator));
  allocator->NonDelegatingRelease();
  return hr;
}
