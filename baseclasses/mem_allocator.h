// mem_allocator.h: CMemAllocator, the allocator of plain memory buffers with alignment and prefix.
#pragma once

#include <memory>

#include "baseclasses/base_allocator.h"

// One block holds every buffer; each buffer starts m_lAlignment-aligned after its m_lPrefix bytes,
// which belong to the buffer but lie before the pointer a sample hands out.
class CMemAllocator : public CBaseAllocator {
 public:
  CMemAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr);
  ~CMemAllocator() override;

  static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

  // The alignment must be a power of two (else VFW_E_BADALIGN); the buffer size grows so that
  // prefix + size is a multiple of it. No buffers: E_INVALIDARG.
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;

 protected:
  HRESULT Alloc() override;
  void Free() override;

 private:
  std::unique_ptr<BYTE[]> m_pBuffer;
  LONG m_lAllocatedSize = 0;  // buffer size of m_pBuffer's samples, to tell whether they still fit
  LONG m_lAllocatedPrefix = 0;
  LONG m_lAllocatedAlignment = 0;
};

// A new CMemAllocator as an IMemAllocator with one reference, or E_OUTOFMEMORY.
HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator);
