// transform_output_pin.h: CTransformOutputPin, the output pin of a CTransformFilter, with seeking
// passed upstream.
#pragma once

#include "baseclasses/base_output_pin.h"
#include "baseclasses/position_pass_through.h"
#include "baseclasses/seeking_pass_through.h"

class CTransformFilter;

// Connects only once the input is connected; offers the filter's GetMediaType types, accepts what
// CheckTransform accepts for the input type, and sizes buffers with DecideBufferSize. Quality
// messages go to AlterQuality and on upstream when it declines. IMediaSeeking and IMediaPosition are
// answered by the pin connected upstream of the input pin, which must exist before this pin is made.
class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(LPCTSTR pObjectName, CTransformFilter* pTransformFilter, HRESULT* phr, LPCWSTR pName);

  DECLARE_IUNKNOWN
  // IMediaSeeking, IMediaPosition (with its IDispatch), then CBaseOutputPin's.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProp) override;
  HRESULT CheckMediaType(const CMediaType* mtOut) override;
  HRESULT SetMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;

  STDMETHODIMP Notify(IBaseFilter* pSender, Quality q) override;

 protected:
  CTransformFilter* const m_pTransformFilter;

 private:
  CSeekingPassThru m_Seeking;
  CPositionPassThru m_Position;
};
