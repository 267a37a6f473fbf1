// base_output_pin.cpp: CBaseOutputPin's allocator negotiation and delivery.
#include "baseclasses/base_output_pin.h"

#include "baseclasses/mem_allocator.h"

CBaseOutputPin::CBaseOutputPin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                               LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
  if (m_pAllocator) m_pAllocator->Release();
  if (m_pInputPin) m_pInputPin->Release();
}

// Besides checking, this stores the peer's IMemInputPin, which CompleteConnect and Deliver rely
// on. The reference from QueryInterface passes to m_pInputPin, replacing one left by an earlier
// attempt.
HRESULT CBaseOutputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = CBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  IMemInputPin* input = nullptr;
  hr = pPin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
  if (FAILED(hr) || !input) return E_NOINTERFACE;
  if (m_pInputPin) m_pInputPin->Release();
  m_pInputPin = input;
  return S_OK;
}

// Needs the input pin stored by CheckConnect; without it DecideAllocator fails with E_POINTER.
HRESULT CBaseOutputPin::CompleteConnect(IPin* pReceivePin) {
  return DecideAllocator(m_pInputPin, &m_pAllocator);
}

// Decommits before releasing, so a thread waiting in GetDeliveryBuffer is woken. Both pointers are
// cleared, which makes a second call harmless.
HRESULT CBaseOutputPin::BreakConnect() {
  if (m_pAllocator) {
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  if (m_pInputPin) {
    m_pInputPin->Release();
    m_pInputPin = nullptr;
  }
  return S_OK;
}

// Offers the downstream pin's own allocator first and falls back to one made here. On success
// *ppAlloc holds a counted reference; on failure it is null. When both attempts fail, the caller
// sees the second error only.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
  if (!pPin || !ppAlloc) return E_POINTER;
  if (*ppAlloc) {
    (*ppAlloc)->Release();
    *ppAlloc = nullptr;
  }
  auto requirements = [pPin] {
    ALLOCATOR_PROPERTIES props = {};
    pPin->GetAllocatorRequirements(&props);  // E_NOTIMPL leaves no requirements
    // An alignment of 0 would be meaningless as a divisor or multiple; 1 means any address will
    // do.
    if (props.cbAlign == 0) props.cbAlign = 1;
    return props;
  };
  // Try an allocator: size it, then tell the downstream pin.
  auto settle = [this, pPin, ppAlloc, &requirements](IMemAllocator* allocator) {
    ALLOCATOR_PROPERTIES props = requirements();
    HRESULT hr = DecideBufferSize(allocator, &props);
    if (SUCCEEDED(hr)) hr = pPin->NotifyAllocator(allocator, FALSE);
    if (SUCCEEDED(hr)) {
      *ppAlloc = allocator;
      return S_OK;
    }
    allocator->Release();
    return hr;
  };

  IMemAllocator* allocator = nullptr;
  HRESULT hr = pPin->GetAllocator(&allocator);
  if (SUCCEEDED(hr) && allocator) {
    hr = settle(allocator);
    if (SUCCEEDED(hr)) return hr;
  }
  // The downstream pin has no allocator (VFW_E_NO_ALLOCATOR) or refused its own: use ours.
  allocator = nullptr;
  hr = InitAllocator(&allocator);
  if (FAILED(hr)) return hr;
  return settle(allocator);
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** ppAlloc) {
  return CreateMemoryAllocator(ppAlloc);
}

// Until this commit, GetBuffer refuses with VFW_E_NOT_COMMITTED, so it has to come before the
// first delivery.
HRESULT CBaseOutputPin::Active() {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Commit();
}

// Decommitting wakes a streaming thread that waits for a buffer, so that it can end while the
// filter stops.
HRESULT CBaseOutputPin::Inactive() {
  m_bRunTimeError = FALSE;
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Decommit();
}

// May block until a buffer comes back, unless dwFlags has AM_GBF_NOWAIT. On success the caller
// owns one reference to the sample.
HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                          REFERENCE_TIME* pEndTime, DWORD dwFlags) {
  if (!ppSample) return E_POINTER;
  *ppSample = nullptr;
  if (!m_pAllocator) return E_NOINTERFACE;
  return m_pAllocator->GetBuffer(ppSample, pStartTime, pEndTime, dwFlags);
}

// Passes on the result of Receive unchanged. S_FALSE, which a flushing pin returns, tells the
// caller to stop sending, so testing only for failure is not enough. The caller keeps its
// reference to the sample.
HRESULT CBaseOutputPin::Deliver(IMediaSample* pSample) {
  if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
  return m_pInputPin->Receive(pSample);
}

template <typename Call>
HRESULT CBaseOutputPin::ToPeer(Call call) {
  IPin* peer = PeerWithReference();
  if (!peer) return VFW_E_NOT_CONNECTED;
  HRESULT hr = call(peer);
  peer->Release();
  return hr;
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  return ToPeer([&](IPin* peer) { return peer->EndOfStream(); });
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  return ToPeer([&](IPin* peer) { return peer->BeginFlush(); });
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  return ToPeer([&](IPin* peer) { return peer->EndFlush(); });
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  return ToPeer([&](IPin* peer) { return peer->NewSegment(tStart, tStop, dRate); });
}

// End of stream and flushes travel downstream and so arrive at input pins. An output pin sends
// them with the Deliver methods above and refuses to receive them, here and in the two methods
// below.
STDMETHODIMP CBaseOutputPin::EndOfStream() {
  return E_UNEXPECTED;
}

STDMETHODIMP CBaseOutputPin::BeginFlush() {
  return E_UNEXPECTED;
}

STDMETHODIMP CBaseOutputPin::EndFlush() {
  return E_UNEXPECTED;
}
