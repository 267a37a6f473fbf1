// znsshot_interfaces.cpp: which interfaces the filter has, the switch into pool mode, the property
// page list and the settings of IZNSShotSetting.
#include <cstring>

#include "filter/znsshot.h"
#include "history/media_time.h"
#include "log/dump_message.h"

// Hands out the filter's interfaces, leaving all others to CTransformFilter, names its one
// property page, and reads or writes two settings by id. Which interface a client asks for
// matters: IID_IZNSShot4 switches m_bPoolMode on, and Transform then takes the pool path, while
// IID_IZNSShot3 yields the same pointer without the switch. The settings act on members that the
// per-sample path also uses.
STDMETHODIMP ZNSShot::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualGUID(riid, IID_IZNSShot)) return GetInterface(static_cast<IZNSShot*>(this), ppv);
  if (IsEqualGUID(riid, IID_IZNSShot2)) return GetInterface(static_cast<IZNSShot2*>(this), ppv);
  if (IsEqualGUID(riid, IID_IZNSShot3)) return GetInterface(static_cast<IZNSShot4*>(this), ppv);
  if (IsEqualGUID(riid, IID_IZNSShot4)) {
    // One way: the filter stays in pool mode for the rest of its life.
    m_bPoolMode = TRUE;
    return GetInterface(static_cast<IZNSShot4*>(this), ppv);
  }
  if (IsEqualGUID(riid, IID_ISpecifyPropertyPages))
    return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  if (IsEqualGUID(riid, IID_IZNSShotSetting)) return GetInterface(static_cast<IZNSShotSetting*>(this), ppv);
  return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP ZNSShot::GetPages(CAUUID* pPages) {
  if (!pPages) return E_POINTER;
  pPages->cElems = 1;
  // The caller frees this array with CoTaskMemFree, so it has to come from the COM task allocator.
  pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pPages->pElems) return E_OUTOFMEMORY;
  *pPages->pElems = CLSID_SShotPropertyPage;
  return S_OK;
}

STDMETHODIMP ZNSShot::SetConfig(LONG lConfigId, void* pValue) {
  DumpMessage("[VIduz] SetConfig() \n");
  if (!pValue) return E_FAIL;
  switch (lConfigId) {
    case ZNSSHOT_CONFIG_FRAME_DURATION: {
      REFERENCE_TIME duration = 0;
      // pValue must point at 8 readable bytes for this id but only at a BOOL for the other; memcpy
      // asks no alignment of it.
      std::memcpy(&duration, pValue, sizeof(duration));
      m_rtFrameDuration = duration;
      return S_OK;
    }
    case ZNSSHOT_CONFIG_MEASURE_DURATION: {
      BOOL measure = FALSE;
      std::memcpy(&measure, pValue, sizeof(measure));
      m_bMeasureDuration = measure;
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

STDMETHODIMP ZNSShot::GetConfig(LONG lConfigId, void* pValue) {
  DumpMessage("[VIduz] GetConfig() \n");
  if (!pValue) return E_FAIL;
  REFERENCE_TIME value = 0;
  switch (lConfigId) {
    case ZNSSHOT_CONFIG_FRAME_DURATION:
      value = m_rtFrameDuration;
      break;
    case ZNSSHOT_CONFIG_MEASURE_DURATION: {
      // Id 1 sets the switch but reads back the mean of the gaps measured.
      CAutoLock lock(&m_SnapShotLock);
      REFERENCE_TIME sum = 0;
      for (REFERENCE_TIME gap : m_vecDuration) sum = AddTimes(sum, gap);
      // Gaps of 333333, 333334 and 333333 add up to 1000000 and read back as 333333; with no gap
      // measured the answer stays 0.
      if (!m_vecDuration.empty()) value = sum / static_cast<REFERENCE_TIME>(m_vecDuration.size());
      break;
    }
    default:
      return E_INVALIDARG;
  }
  // Eight bytes are written for either id, so a BOOL-sized buffer is too small even for the
  // measuring switch.
  std::memcpy(pValue, &value, sizeof(value));
  return S_OK;
}
