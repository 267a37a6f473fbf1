// enum_pins.cpp: CEnumPins over a filter's GetPinCount and GetPin.
#include "baseclasses/enum_pins.h"

#include <new>

#include "baseclasses/base_pin.h"

// Walks a filter's pins by index, handing each out with a reference that the caller releases. Next
// and Skip move m_Position towards GetPinCount, and m_Version records the pin set that the index
// belongs to. Clone copies both, so the new enumerator continues from the same place; Reset adopts
// the current pin set and starts again at 0.
CEnumPins::CEnumPins(CBaseFilter* pFilter, const CEnumPins* pEnum)
    : m_pFilter(pFilter),
      m_Position(pEnum ? pEnum->m_Position : 0),
      m_Version(pEnum ? pEnum->m_Version : pFilter->GetPinVersion()) {
  m_pFilter->AddRef();
}

CEnumPins::~CEnumPins() {
  m_pFilter->Release();
}

STDMETHODIMP CEnumPins::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumPins)) {
    *ppv = static_cast<IEnumPins*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumPins::AddRef() {
  return static_cast<ULONG>(++m_cRef);
}

STDMETHODIMP_(ULONG) CEnumPins::Release() {
  LONG count = --m_cRef;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

STDMETHODIMP CEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) {
  if (!ppPins) return E_POINTER;
  if (!pcFetched && cPins != 1) return E_INVALIDARG;
  if (pcFetched) *pcFetched = 0;
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;

  ULONG fetched = 0;
  const int count = m_pFilter->GetPinCount();
  while (fetched < cPins && m_Position < count) {
    // The position advances even past a null pin, which takes a place in the numbering but is
    // neither returned nor counted.
    CBasePin* pin = m_pFilter->GetPin(m_Position++);
    if (!pin) continue;
    pin->AddRef();
    ppPins[fetched++] = pin;
  }
  if (pcFetched) *pcFetched = fetched;
  return fetched == cPins ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG cPins) {
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  // With 5 pins and the position at 3, left is 2: skipping 4 moves to 5 and gives S_FALSE, while
  // skipping 2 also moves to 5 but gives S_OK.
  const ULONG left = static_cast<ULONG>(m_pFilter->GetPinCount() - m_Position);
  if (cPins > left) {
    m_Position += static_cast<int>(left);
    return S_FALSE;
  }
  m_Position += static_cast<int>(cPins);
  return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
  m_Version = m_pFilter->GetPinVersion();
  m_Position = 0;
  return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
  *ppEnum = new (std::nothrow) CEnumPins(m_pFilter, this);
  return *ppEnum ? S_OK : E_OUTOFMEMORY;
}
