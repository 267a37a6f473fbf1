// enum_pins.h: CEnumPins, IEnumPins over the pins of a CBaseFilter.
#pragma once

#include <atomic>

#include "baseclasses/base_filter.h"

// Holds a reference on the filter for as long as it lives. When the filter's pins change
// (GetPinVersion), Next, Skip and Clone fail with VFW_E_ENUM_OUT_OF_SYNC until Reset.
class CEnumPins final : public IEnumPins {
 public:
  // A new enumerator at the start, or a copy of pEnum's position when it is given.
  CEnumPins(CBaseFilter* pFilter, const CEnumPins* pEnum);
  ~CEnumPins();
  CEnumPins(const CEnumPins&) = delete;
  CEnumPins& operator=(const CEnumPins&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;
  STDMETHODIMP Skip(ULONG cPins) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** ppEnum) override;

 private:
  BOOL OutOfSync() const { return m_Version != m_pFilter->GetPinVersion(); }

  std::atomic<LONG> m_cRef{1};
  CBaseFilter* const m_pFilter;
  int m_Position;
  LONG m_Version;
};
