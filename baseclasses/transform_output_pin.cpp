// transform_output_pin.cpp: CTransformOutputPin, which asks its filter for types and buffer sizes.
#include "baseclasses/transform_output_pin.h"

#include "baseclasses/transform_filter.h"

// The pin answers few questions itself: types, buffer sizes and quality go to the filter, and
// seeking and position go to two member objects bound to the input pin. Those members are given
// this pin's owner, so their reference counts are the pin's and they live exactly as long as it
// does. Whatever depends on the input type first checks that the input exists and is connected,
// because the output type is judged against it.
CTransformOutputPin::CTransformOutputPin(LPCTSTR pObjectName, CTransformFilter* pTransformFilter,
                                         HRESULT* phr, LPCWSTR pName)
    : CBaseOutputPin(pObjectName, pTransformFilter, &pTransformFilter->m_csFilter, phr, pName),
      m_pTransformFilter(pTransformFilter),
      m_Seeking(TEXT("Transform output seeking"), GetOwner(), phr, pTransformFilter->m_pInput),
      m_Position(TEXT("Transform output position"), GetOwner(), phr, pTransformFilter->m_pInput) {}

STDMETHODIMP CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // The non-delegating call is needed: m_Seeking's plain QueryInterface forwards to the owner,
  // which would come back here without end.
  if (IsEqualIID(riid, IID_IMediaSeeking)) return m_Seeking.NonDelegatingQueryInterface(riid, ppv);
  if (IsEqualIID(riid, IID_IMediaPosition) || IsEqualIID(riid, IID_IDispatch))
    return m_Position.NonDelegatingQueryInterface(riid, ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pPin) {
  // The output type follows from the input type: no output before an input.
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  if (!input || !input->IsConnected()) return E_UNEXPECTED;
  // The filter may refuse the peer before the base pin examines it; a failure from either one ends
  // the attempt.
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pPin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* pReceivePin) {
  // The base's completion runs only if the hook succeeds, so a filter can still reject the
  // connection at this stage.
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, pReceivePin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) {
  return m_pTransformFilter->DecideBufferSize(pAlloc, pProp);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mtOut) {
  if (!mtOut) return E_POINTER;
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  // Without a connected input there is no current input type to pass to CheckTransform, so the
  // proposed type is refused.
  if (!input || !input->IsConnected()) return E_INVALIDARG;
  // The input type is the fixed side and mtOut the candidate; the input pin's CheckMediaType makes
  // the same check the other way round.
  return m_pTransformFilter->CheckTransform(&input->CurrentMediaType(), mtOut);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* pmt) {
  HRESULT hr = CBasePin::SetMediaType(pmt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, pmt);
}

HRESULT CTransformOutputPin::GetMediaType(int iPosition, CMediaType* pMediaType) {
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  // Reported as the end of the list, not as a failure, so an enumeration made before the input is
  // connected simply finds no types.
  if (!input || !input->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return m_pTransformFilter->GetMediaType(iPosition, pMediaType);
}

STDMETHODIMP CTransformOutputPin::Notify(IBaseFilter* pSender, Quality q) {
  HRESULT hr = m_pTransformFilter->AlterQuality(q);
  // Any answer but S_FALSE, failures included, settles the message here; S_FALSE sends it to the
  // input pin to pass upstream.
  if (hr != S_FALSE) return hr;
  CTransformInputPin* input = m_pTransformFilter->m_pInput;
  return input ? input->PassNotify(q) : E_FAIL;
}
