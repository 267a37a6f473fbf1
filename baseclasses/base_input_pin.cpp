// base_input_pin.cpp: CBaseInputPin's allocator, sample checks and flushing.
#include "baseclasses/base_input_pin.h"

#include "baseclasses/mem_allocator.h"

// Guards the entry of samples into a filter: each one must pass the state test and, if it carries
// a new type, the type test before a derived pin works on it. The outcome depends on the filter's
// state, the flushing flag and the run-time error flag. Connection calls and streaming threads
// share the allocator, so its pointer is swapped under m_csConnection, while decommitting it or
// releasing a replaced one waits until that lock is left.
CBaseInputPin::CBaseInputPin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                             LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (m_pAllocator) m_pAllocator->Release();
  FreeMediaType(m_mtAttached);
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IMemInputPin)) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  *ppAllocator = nullptr;
  // The connection lock, not the filter lock: a streaming thread may ask while Stop holds that.
  CAutoLock lock(&m_csConnection);
  if (!m_pAllocator) {
    HRESULT hr = CreateMemoryAllocator(&m_pAllocator);
    if (FAILED(hr)) return hr;
  }
  *ppAllocator = m_pAllocator;
  m_pAllocator->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) {
  if (!pAllocator) return E_POINTER;
  // The new reference is taken before the old one is released, so announcing the allocator already
  // held cannot drop its count to zero in between.
  pAllocator->AddRef();
  IMemAllocator* old = nullptr;
  {
    CAutoLock lock(&m_csConnection);
    old = m_pAllocator;
    m_pAllocator = pAllocator;
    m_bReadOnly = bReadOnly;
  }
  if (old) old->Release();
  return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) {
  return E_NOTIMPL;
}

// A derived pin should go on only when this returns S_OK. A flush refuses the sample with S_FALSE,
// which SUCCEEDED would let through.
STDMETHODIMP CBaseInputPin::Receive(IMediaSample* pSample) {
  if (!pSample) return E_POINTER;
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;

  IMediaSample2* sample2 = nullptr;
  if (SUCCEEDED(pSample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2))) && sample2) {
    hr = sample2->GetProperties(sizeof(m_SampleProps), reinterpret_cast<BYTE*>(&m_SampleProps));
    sample2->Release();
    if (FAILED(hr)) return hr;
  } else {
    // Gather the same properties through IMediaSample alone.
    AM_SAMPLE2_PROPERTIES props = {};
    props.cbData = sizeof(props);
    hr = pSample->GetTime(&props.tStart, &props.tStop);
    if (SUCCEEDED(hr)) {
      props.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
      // GetTime also succeeds with VFW_S_NO_STOP_TIME, so only a plain S_OK marks the stop time as
      // valid. A sample with a start time alone gets just AM_SAMPLE_TIMEVALID.
      if (hr == S_OK) props.dwSampleFlags |= AM_SAMPLE_STOPVALID;
    }
    if (pSample->IsSyncPoint() == S_OK) props.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
    if (pSample->IsPreroll() == S_OK) props.dwSampleFlags |= AM_SAMPLE_PREROLL;
    if (pSample->IsDiscontinuity() == S_OK) props.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
    props.lActual = pSample->GetActualDataLength();
    pSample->GetPointer(&props.pbBuffer);
    props.cbBuffer = pSample->GetSize();
    props.dwStreamId = AM_STREAM_MEDIA;
    // The type is not lent through IMediaSample: the copy lives until the next sample.
    FreeMediaType(m_mtAttached);
    AM_MEDIA_TYPE* attached = nullptr;
    if (pSample->GetMediaType(&attached) == S_OK && attached) {
      m_mtAttached = *attached;  // takes over the format block
      CoTaskMemFree(attached);
      props.pMediaType = &m_mtAttached;
      props.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
    }
    m_SampleProps = props;
  }

  if ((m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && m_SampleProps.pMediaType) {
    const auto* type = static_cast<const CMediaType*>(m_SampleProps.pMediaType);
    m_pSampleTypeInCheck = type;
    const HRESULT accepted = CheckMediaType(type);
    m_pSampleTypeInCheck = nullptr;
    if (accepted != S_OK) {
      // A stream whose type changed to one we cannot take ends here, and the graph learns why.
      EndOfStream();
      // From here CheckStreaming turns further samples away with VFW_E_RUNTIME_ERROR, until
      // EndFlush or Inactive clears the flag.
      m_bRunTimeError = TRUE;
      m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      return VFW_E_INVALIDMEDIATYPE;
    }
  }
  return S_OK;
}

// Stops at the first result other than S_OK and returns it. If the third of 5 samples meets a
// flush, the count is 2 and the result S_FALSE; with nSamples at 0 the result is S_OK and the
// count 0.
STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) {
  if (!pSamples || !nSamplesProcessed) return E_POINTER;
  *nSamplesProcessed = 0;
  HRESULT hr = S_OK;
  while (nSamples-- > 0) {
    hr = Receive(pSamples[*nSamplesProcessed]);
    if (hr != S_OK) break;
    ++*nSamplesProcessed;
  }
  return hr;
}

// Asks the peer of each connected output pin and stops at the first that may wait. A peer without
// IMemInputPin cannot be asked, so it counts as one that may. With two connected outputs, S_FALSE
// needs S_FALSE from both.
STDMETHODIMP CBaseInputPin::ReceiveCanBlock() {
  int outputs = 0;
  for (int i = 0, count = m_pFilter->GetPinCount(); i < count; ++i) {
    CBasePin* pin = m_pFilter->GetPin(i);
    PIN_DIRECTION dir;
    if (!pin || FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) continue;
    IPin* peer = nullptr;
    if (FAILED(pin->ConnectedTo(&peer)) || !peer) continue;
    ++outputs;
    IMemInputPin* input = nullptr;
    HRESULT hr = peer->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
    peer->Release();
    if (FAILED(hr) || !input) return S_OK;
    hr = input->ReceiveCanBlock();
    input->Release();
    if (hr != S_FALSE) return S_OK;
  }
  return outputs == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CBaseInputPin::BeginFlush() {
  CAutoLock lock(m_pLock);
  m_bFlushing = TRUE;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
  CAutoLock lock(m_pLock);
  m_bFlushing = FALSE;
  // A flush also ends the error state, so samples are accepted again after a stream that broke off
  // on a bad type.
  m_bRunTimeError = FALSE;
  return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
  IMemAllocator* old = nullptr;
  {
    CAutoLock lock(&m_csConnection);
    old = m_pAllocator;
    m_pAllocator = nullptr;
  }
  if (old) old->Release();
  return S_OK;
}

// Clears both flags so that nothing from this run refuses samples in the next one.
HRESULT CBaseInputPin::Inactive() {
  m_bRunTimeError = FALSE;
  m_bFlushing = FALSE;
  IMemAllocator* allocator = nullptr;
  {
    CAutoLock lock(&m_csConnection);
    allocator = m_pAllocator;
    // Decommit runs without the lock, so this reference keeps the allocator alive even if
    // NotifyAllocator or BreakConnect lets it go meanwhile.
    if (allocator) allocator->AddRef();
  }
  // Without an allocator nothing upstream can be waiting for one of its buffers.
  if (!allocator) return S_OK;
  HRESULT hr = allocator->Decommit();
  allocator->Release();
  return hr;
}

// The order of the tests decides the answer when several apply: a stopped filter reports
// VFW_E_WRONG_STATE even during a flush, and a flush hides an earlier run-time error behind
// S_FALSE.
HRESULT CBaseInputPin::CheckStreaming() {
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bFlushing) return S_FALSE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

HRESULT CBaseInputPin::PassNotify(Quality& q) {
  // A sink set here takes the message alone; its result is returned and the peer is not asked.
  if (m_pQSink) return m_pQSink->Notify(m_pFilter, q);
  IPin* peer = PeerWithReference();
  if (!peer) return VFW_E_NOT_FOUND;
  IQualityControl* upstream = nullptr;
  HRESULT hr = peer->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&upstream));
  peer->Release();
  if (FAILED(hr) || !upstream) return VFW_E_NOT_FOUND;
  hr = upstream->Notify(m_pFilter, q);
  upstream->Release();
  return hr;
}
