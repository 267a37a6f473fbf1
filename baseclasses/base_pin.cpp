// base_pin.cpp: CBasePin's connection protocol and pin information.
#include "baseclasses/base_pin.h"

#include <cstring>
#include <new>

#include "baseclasses/enum_media_types.h"

namespace {

// Takes a pin from unconnected to connected and back. Connect settles the media type in
// AgreeMediaType, walks candidates in TryMediaTypes and makes each real try in AttemptConnection,
// while ReceiveConnection runs the same checks on the accepting side. SetConnected, SetMediaType
// and ClearConnection change the shared peer and type under m_csConnection; ConnectedTo and
// ConnectionMediaType read them there. A derived pin steers the outcome through CheckConnect,
// CheckMediaType and CompleteConnect, called in that order, with BreakConnect as their undo step.
size_t NameLength(LPCWSTR name) {
  size_t n = 0;
  while (name && name[n] != 0) ++n;
  return n;
}

// A refusal of the type only; other failures say more about why a connection cannot be made.
bool IsTypeRefusal(HRESULT hr) {
  return hr == S_FALSE || hr == E_FAIL || hr == VFW_E_TYPE_NOT_ACCEPTED || hr == VFW_E_INVALIDMEDIATYPE ||
         hr == VFW_E_NO_ACCEPTABLE_TYPES;
}

}  // namespace

// A null name gives an empty one, and a name of MAX_PIN_NAME or more characters is cut to
// MAX_PIN_NAME - 1 to leave room for the terminator.
CBasePin::CBasePin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName,
                   PIN_DIRECTION dir)
    : CUnknown(pObjectName, nullptr), m_dir(dir), m_pLock(pLock), m_pFilter(pFilter) {
  size_t n = NameLength(pName);
  if (n >= MAX_PIN_NAME) n = MAX_PIN_NAME - 1;
  for (size_t i = 0; i < n; ++i) m_pName[i] = pName[i];
  m_pName[n] = 0;
}

CBasePin::~CBasePin() {
  if (m_Connected) m_Connected->Release();
}

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IPin)) return GetInterface(static_cast<IPin*>(this), ppv);
  if (IsEqualIID(riid, IID_IQualityControl)) return GetInterface(static_cast<IQualityControl*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP_(ULONG) CBasePin::NonDelegatingAddRef() {
  return m_pFilter->AddRef();
}

STDMETHODIMP_(ULONG) CBasePin::NonDelegatingRelease() {
  return m_pFilter->Release();
}

STDMETHODIMP CBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
  if (!pReceivePin) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;
  return AgreeMediaType(pReceivePin, static_cast<const CMediaType*>(pmt));
}

HRESULT CBasePin::AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt) {
  if (pmt && !pmt->IsPartiallySpecified()) return AttemptConnection(pReceivePin, pmt);

  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int round = 0; round < 2; ++round) {
    // With m_bTryMyTypesFirst false, round 0 gives true != false, the peer's list, and round 1
    // gives false != false, this pin's own; setting the flag swaps both results.
    const bool theirs = (round == 0) != static_cast<bool>(m_bTryMyTypesFirst);
    IEnumMediaTypes* types = nullptr;
    HRESULT hr = theirs ? pReceivePin->EnumMediaTypes(&types) : EnumMediaTypes(&types);
    if (FAILED(hr) || !types) continue;
    hr = TryMediaTypes(pReceivePin, pmt, types);
    types->Release();
    if (SUCCEEDED(hr)) return S_OK;
    // A concrete failure outlives later refusals: if round 0 ends in VFW_E_NO_TRANSPORT and round
    // 1 in VFW_E_NO_ACCEPTABLE_TYPES, the caller gets VFW_E_NO_TRANSPORT.
    if (!IsTypeRefusal(hr)) failure = hr;
  }
  return failure;
}

HRESULT CBasePin::TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum) {
  HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
  for (;;) {
    AM_MEDIA_TYPE* candidate = nullptr;
    ULONG fetched = 0;
    HRESULT hr = pEnum->Next(1, &candidate, &fetched);
    // Anything but one fetched type ends the walk, be it the end of the list or an enumerator gone
    // out of sync.
    if (hr != S_OK || fetched != 1 || !candidate) return failure;
    const CMediaType* type = static_cast<CMediaType*>(candidate);
    if (!pmt || type->MatchesPartial(pmt)) {
      hr = AttemptConnection(pReceivePin, type);
      if (SUCCEEDED(hr)) {
        DeleteMediaType(candidate);
        return S_OK;
      }
      if (!IsTypeRefusal(hr)) failure = hr;
    }
    DeleteMediaType(candidate);
  }
}

HRESULT CBasePin::AttemptConnection(IPin* pReceivePin, const CMediaType* pmt) {
  HRESULT hr = CheckConnect(pReceivePin);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(pmt);
  // Only S_OK accepts the type. S_FALSE passes SUCCEEDED, so it is turned into a real failure code
  // here, or the caller would take the refused type for a connection.
  if (hr != S_OK) {
    BreakConnect();
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The peer is stored before SetMediaType and CompleteConnect run, so their overrides can already
  // use GetConnected.
  SetConnected(pReceivePin);
  hr = SetMediaType(pmt);
  if (SUCCEEDED(hr)) {
    hr = pReceivePin->ReceiveConnection(static_cast<IPin*>(this), pmt);
    if (SUCCEEDED(hr)) {
      hr = CompleteConnect(pReceivePin);
      if (SUCCEEDED(hr)) return S_OK;
      // By now the peer has accepted and regards itself as connected, so a failed CompleteConnect
      // must be undone there too. When ReceiveConnection itself fails, the peer is left to clean
      // up its own side, as CBasePin::ReceiveConnection does.
      pReceivePin->Disconnect();
    }
  }
  AbandonAttempt();
  return hr;
}

// Clears before BreakConnect, the reverse of DisconnectInternal: a BreakConnect override called
// from here finds m_Connected null and the type reset.
void CBasePin::AbandonAttempt() {
  ClearConnection();
  BreakConnect();
}

void CBasePin::SetConnected(IPin* pPin) {
  // Counting the new peer before the old one is released keeps the object alive when both are the
  // same pin.
  pPin->AddRef();
  IPin* old = nullptr;
  {
    CAutoLock lock(&m_csConnection);
    old = m_Connected;
    m_Connected = pPin;
  }
  if (old) old->Release();
}

void CBasePin::ClearConnection() {
  IPin* old = nullptr;
  {
    CAutoLock lock(&m_csConnection);
    old = m_Connected;
    m_Connected = nullptr;
    m_mt.InitMediaType();
  }
  if (old) old->Release();
}

BOOL CBasePin::IsConnected() const {
  CAutoLock lock(&m_csConnection);
  return m_Connected != nullptr;
}

IPin* CBasePin::GetConnected() const {
  CAutoLock lock(&m_csConnection);
  return m_Connected;
}

IPin* CBasePin::PeerWithReference() const {
  CAutoLock lock(&m_csConnection);
  // The reference is taken inside the lock; once the lock is left, ClearConnection on another
  // thread could release the last one before the caller had its own.
  if (m_Connected) m_Connected->AddRef();
  return m_Connected;
}

STDMETHODIMP CBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  if (!pConnector || !pmt) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped() && !m_bCanReconnectWhenActive) return VFW_E_NOT_STOPPED;

  HRESULT hr = CheckConnect(pConnector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  const CMediaType* type = static_cast<const CMediaType*>(pmt);
  hr = CheckMediaType(type);
  if (hr != S_OK) {
    BreakConnect();
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  }
  SetConnected(pConnector);
  hr = SetMediaType(type);
  if (SUCCEEDED(hr)) hr = CompleteConnect(pConnector);
  if (FAILED(hr)) AbandonAttempt();
  return hr;
}

STDMETHODIMP CBasePin::Disconnect() {
  CAutoLock lock(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

HRESULT CBasePin::DisconnectInternal() {
  if (!IsConnected()) return S_FALSE;
  // Runs while the peer and type are still recorded, so an override can use both. If it fails they
  // stay in place and the pin remains connected.
  HRESULT hr = BreakConnect();
  if (FAILED(hr)) return hr;
  ClearConnection();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pPin) {
  if (!pPin) return E_POINTER;
  // Under the connection lock alone: a streaming thread asks this (a downstream renderer passing a
  // seek call upstream from inside EndOfStream) while Stop holds the filter lock and waits for it.
  *pPin = PeerWithReference();
  return *pPin ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  CAutoLock lock(&m_csConnection);
  if (!m_Connected) {
    std::memset(pmt, 0, sizeof(*pmt));
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(pmt, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* pInfo) {
  if (!pInfo) return E_POINTER;
  pInfo->pFilter = m_pFilter;
  if (m_pFilter) m_pFilter->AddRef();
  std::memcpy(pInfo->achName, m_pName, sizeof(pInfo->achName));
  pInfo->dir = m_dir;
  return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* pPinDir) {
  if (!pPinDir) return E_POINTER;
  *pPinDir = m_dir;
  return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  // The terminator is counted: a two-letter name needs 3 * sizeof(WCHAR) bytes. The caller frees
  // the block with CoTaskMemFree.
  const size_t bytes = (NameLength(m_pName) + 1) * sizeof(WCHAR);
  *Id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*Id) return E_OUTOFMEMORY;
  std::memcpy(*Id, m_pName, bytes);
  return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  return CheckMediaType(static_cast<const CMediaType*>(pmt)) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new (std::nothrow) CEnumMediaTypes(this, nullptr);
  return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin** apPin, ULONG* nPin) {
  return E_NOTIMPL;
}

STDMETHODIMP CBasePin::EndOfStream() {
  return S_OK;
}

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  m_tStart = tStart;
  m_tStop = tStop;
  m_dRate = dRate;
  return S_OK;
}

STDMETHODIMP CBasePin::Notify(IBaseFilter* pSender, Quality q) {
  return E_NOTIMPL;
}

STDMETHODIMP CBasePin::SetSink(IQualityControl* piqc) {
  CAutoLock lock(m_pLock);
  m_pQSink = piqc;
  return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* pmt) {
  CAutoLock lock(&m_csConnection);
  return m_mt.Set(*pmt);
}

HRESULT CBasePin::CheckConnect(IPin* pPin) {
  PIN_DIRECTION peer;
  HRESULT hr = pPin->QueryDirection(&peer);
  if (FAILED(hr)) return hr;
  return peer == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect() {
  return S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin* pReceivePin) {
  return S_OK;
}

// CEnumMediaTypes ends its list at any result other than S_OK, so this default makes
// EnumMediaTypes give an empty list rather than fail.
HRESULT CBasePin::GetMediaType(int iPosition, CMediaType* pMediaType) {
  return E_UNEXPECTED;
}

HRESULT CBasePin::Inactive() {
  m_bRunTimeError = FALSE;
  return S_OK;
}
