// transform_filter.cpp: CTransformFilter's state changes, per-sample path and stream events.
#include "baseclasses/transform_filter.h"

#include <new>

CTransformFilter::CTransformFilter(LPCTSTR pName, LPUNKNOWN pUnk, REFCLSID clsid)
    : CBaseFilter(pName, pUnk, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
  delete m_pInput;
  delete m_pOutput;
}

int CTransformFilter::GetPinCount() {
  return 2;
}

CBasePin* CTransformFilter::GetPin(int n) {
  if (!m_pInput) {
    HRESULT hr = S_OK;
    m_pInput = new (std::nothrow) CTransformInputPin(TEXT("Transform input pin"), this, &hr, L"Input");
    if (!m_pInput || FAILED(hr)) {
      delete m_pInput;
      m_pInput = nullptr;
      return nullptr;
    }
    m_pOutput = new (std::nothrow) CTransformOutputPin(TEXT("Transform output pin"), this, &hr, L"Output");
    if (!m_pOutput || FAILED(hr)) {
      delete m_pOutput;
      m_pOutput = nullptr;
      delete m_pInput;
      m_pInput = nullptr;
      return nullptr;
    }
  }
  switch (n) {
    case 0:
      return m_pInput;
    case 1:
      return m_pOutput;
    default:
      return nullptr;
  }
}

STDMETHODIMP CTransformFilter::Stop() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  // The end-of-stream flag outlives a stop: it tells that no sample came since the stream ended,
  // and only the next sample lowers it.
  if (!m_pInput || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    return S_OK;
  }
  // Decommitting first makes a Receive that waits for a buffer give up, so the receive lock comes
  // free: the input's allocator for the upstream filter, the output's for our own streaming thread.
  m_pInput->Inactive();
  m_pOutput->Inactive();
  CAutoLock receiveLock(&m_csReceive);
  HRESULT hr = StopStreaming();
  if (SUCCEEDED(hr)) m_State = State_Stopped;
  return hr;
}

STDMETHODIMP CTransformFilter::Pause() {
  CAutoLock lock(&m_csFilter);
  HRESULT hr = S_OK;
  if (m_State == State_Paused) {
    // Nothing changes.
  } else if (!m_pInput || !m_pInput->IsConnected()) {
    // Nothing will ever arrive: tell downstream at once, so a renderer can finish its pause; a
    // stop ended the run that the last notice belonged to.
    if (m_pOutput && m_pOutput->IsConnected() && (m_State == State_Stopped || !m_bEOSDelivered)) {
      m_pOutput->DeliverEndOfStream();
      m_bEOSDelivered = TRUE;
    }
    m_State = State_Paused;
  } else if (!m_pOutput->IsConnected()) {
    m_State = State_Paused;
  } else {
    if (m_State == State_Stopped) {
      CAutoLock receiveLock(&m_csReceive);
      hr = StartStreaming();
    }
    if (SUCCEEDED(hr)) hr = CBaseFilter::Pause();
  }
  m_bSampleSkipped = FALSE;
  m_bQualityChanged = FALSE;
  return hr;
}

HRESULT CTransformFilter::Transform(IMediaSample* pIn, IMediaSample* pOut) {
  return E_UNEXPECTED;
}

HRESULT CTransformFilter::Receive(IMediaSample* pSample) {
  // Samples of another stream than media (control data) are not ours to transform.
  if (m_pInput->SampleProps()->dwStreamId != AM_STREAM_MEDIA) return m_pOutput->Deliver(pSample);

  IMediaSample* pOutSample = nullptr;
  HRESULT hr = InitializeOutputSample(pSample, &pOutSample);
  if (FAILED(hr)) return hr;

  hr = Transform(pSample, pOutSample);
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(pOutSample);
    m_bSampleSkipped = FALSE;
  } else if (hr == S_FALSE) {
    // Dropped on purpose (quality, flushing): not an error for the upstream filter.
    m_bSampleSkipped = TRUE;
    if (!m_bQualityChanged) {
      NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
      m_bQualityChanged = TRUE;
    }
    hr = S_OK;
  }
  pOutSample->Release();
  return hr;
}

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample) {
  *ppOutSample = nullptr;
  const AM_SAMPLE2_PROPERTIES* props = m_pInput->SampleProps();
  const BOOL hasStart = (props->dwSampleFlags & AM_SAMPLE_TIMEVALID) != 0;
  const BOOL hasStop = (props->dwSampleFlags & AM_SAMPLE_STOPVALID) != 0;
  REFERENCE_TIME start = props->tStart;
  REFERENCE_TIME stop = props->tStop;

  DWORD flags = m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
  if (!(props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT)) flags |= AM_GBF_NOTASYNCPOINT;
  IMediaSample* out = nullptr;
  HRESULT hr =
      m_pOutput->GetDeliveryBuffer(&out, hasStart ? &start : nullptr, hasStop ? &stop : nullptr, flags);
  if (FAILED(hr)) return hr;

  if (hasStart) out->SetTime(&start, hasStop ? &stop : nullptr);
  out->SetSyncPoint((props->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) != 0);
  out->SetPreroll((props->dwSampleFlags & AM_SAMPLE_PREROLL) != 0);
  if (props->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) {
    out->SetDiscontinuity(TRUE);
    m_bSampleSkipped = FALSE;
  } else {
    out->SetDiscontinuity(FALSE);
  }
  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  if (pSample->GetMediaTime(&mediaStart, &mediaStop) == S_OK) out->SetMediaTime(&mediaStart, &mediaStop);
  if ((props->dwSampleFlags & AM_SAMPLE_TYPECHANGED) && props->pMediaType) {
    hr = out->SetMediaType(props->pMediaType);
    if (FAILED(hr)) {
      out->Release();
      return hr;
    }
  }
  if (props->lActual <= out->GetSize()) out->SetActualDataLength(props->lActual);
  *ppOutSample = out;
  return S_OK;
}

HRESULT CTransformFilter::EndOfStream() {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverEndOfStream();
}

HRESULT CTransformFilter::BeginFlush() {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverBeginFlush();
}

HRESULT CTransformFilter::EndFlush() {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverEndFlush();
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverNewSegment(tStart, tStop, dRate);
}
