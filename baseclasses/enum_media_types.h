// enum_media_types.h: CEnumMediaTypes, IEnumMediaTypes over a CBasePin's GetMediaType.
#pragma once

#include <atomic>

#include "baseclasses/base_pin.h"

// Holds a reference on the pin (so on its filter) for as long as it lives. Each type it hands out
// is a task-allocated copy that the caller frees with DeleteMediaType. When the pin's types change
// (GetMediaTypeVersion), Next, Skip and Clone fail with VFW_E_ENUM_OUT_OF_SYNC until Reset.
class CEnumMediaTypes final : public IEnumMediaTypes {
 public:
  CEnumMediaTypes(CBasePin* pPin, const CEnumMediaTypes* pEnum);
  ~CEnumMediaTypes();
  CEnumMediaTypes(const CEnumMediaTypes&) = delete;
  CEnumMediaTypes& operator=(const CEnumMediaTypes&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) override;
  STDMETHODIMP Skip(ULONG cMediaTypes) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** ppEnum) override;

 private:
  BOOL OutOfSync() const { return m_Version != m_pPin->GetMediaTypeVersion(); }

  std::atomic<LONG> m_cRef{1};
  CBasePin* const m_pPin;
  int m_Position;
  LONG m_Version;
};
