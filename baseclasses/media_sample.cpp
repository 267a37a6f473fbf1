// media_sample.cpp: CMediaSample's properties and its return to the allocator.
#include "baseclasses/media_sample.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "baseclasses/base_allocator.h"
#include "baseclasses/media_type.h"

namespace {

// Holds the state of one buffer and exposes it through IMediaSample2. One word, m_dwFlags, records
// which times are valid along with the sync, preroll, discontinuity and type-change marks; setters
// switch its bits, and the time getters test them before handing out a value. GetProperties and
// SetProperties move the same state in bulk, with the media-time bit kept back from callers. When
// Release brings the count to zero, the sample blanks itself and goes back to its allocator.
constexpr DWORD kMediaTimeValid = 0x80000000;  // our own bit, never handed out in dwSampleFlags

// Both results pass SUCCEEDED, so a caller must compare with S_OK to tell a set flag from a clear
// one.
HRESULT FlagState(DWORD flags, DWORD flag) {
  return (flags & flag) ? S_OK : S_FALSE;
}

void SetFlag(DWORD* flags, DWORD flag, BOOL on) {
  if (on) {
    *flags |= flag;
  } else {
    *flags &= ~flag;
  }
}

}  // namespace

// The count starts at zero, so a reference has to be taken before the first Release. The buffer
// counts as full until SetActualDataLength says otherwise.
CMediaSample::CMediaSample(LPCTSTR pName, CBaseAllocator* pAllocator, HRESULT* phr, LPBYTE pBuffer,
                           LONG length)
    : m_pBuffer(pBuffer), m_lActual(length), m_cbBuffer(length), m_pAllocator(pAllocator) {}

CMediaSample::~CMediaSample() {
  DeleteMediaType(m_pMediaType);
}

// A negative size is refused before anything changes, which keeps 0 <= m_lActual <= m_cbBuffer
// true.
HRESULT CMediaSample::SetPointer(BYTE* ptr, LONG cBytes) {
  if (cBytes < 0) return VFW_E_BUFFER_OVERFLOW;
  m_pBuffer = ptr;
  m_cbBuffer = cBytes;
  m_lActual = cBytes;
  return S_OK;
}

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMediaSample) ||
      IsEqualIID(riid, IID_IMediaSample2)) {
    *ppv = static_cast<IMediaSample2*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() {
  return static_cast<ULONG>(++m_cRef);
}

STDMETHODIMP_(ULONG) CMediaSample::Release() {
  // The result of the atomic decrement is kept in a local: once the sample is back with the
  // allocator, another user may already be changing m_cRef.
  LONG count = --m_cRef;
  if (count == 0) {
    // Must come before ReleaseBuffer, since after that call the sample may be in use again and a
    // late reset would wipe the new user's properties.
    ResetProperties();
    if (m_pAllocator) m_pAllocator->ReleaseBuffer(this);
  }
  return static_cast<ULONG>(count);
}

// Leaves the buffer pointer and its size alone, because they belong to the sample for as long as
// the allocator keeps it.
void CMediaSample::ResetProperties() {
  m_dwFlags = 0;
  m_dwTypeSpecificFlags = 0;
  m_lActual = m_cbBuffer;
  m_Start = m_End = 0;
  m_MediaStart = m_MediaEnd = 0;
  m_dwStreamId = AM_STREAM_MEDIA;
  DeleteMediaType(m_pMediaType);
  // Cleared so that neither the destructor nor the next reset frees the same type again.
  m_pMediaType = nullptr;
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** ppBuffer) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = m_pBuffer;
  return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetSize() {
  return m_cbBuffer;
}

// With a start of 100 and no stop, the caller gets 100 and 101 with VFW_S_NO_STOP_TIME, which is a
// success code. On failure the outputs are not written.
STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
  if (!pTimeStart || !pTimeEnd) return E_POINTER;
  if (!(m_dwFlags & AM_SAMPLE_TIMEVALID)) return VFW_E_SAMPLE_TIME_NOT_SET;
  *pTimeStart = m_Start;
  if (m_dwFlags & AM_SAMPLE_STOPVALID) {
    *pTimeEnd = m_End;
    return S_OK;
  }
  // Stamps come from other filters and may be any value: the unit after the latest one wraps.
  *pTimeEnd = static_cast<REFERENCE_TIME>(static_cast<uint64_t>(m_Start) + 1);
  return VFW_S_NO_STOP_TIME;
}

STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
  // Both bits go first, so a stop time from an earlier call cannot survive a call that gives only
  // a start or none.
  m_dwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
  if (!pTimeStart) return S_OK;
  m_Start = *pTimeStart;
  m_dwFlags |= AM_SAMPLE_TIMEVALID;
  if (pTimeEnd) {
    m_End = *pTimeEnd;
    m_dwFlags |= AM_SAMPLE_STOPVALID;
  }
  return S_OK;
}

STDMETHODIMP CMediaSample::IsSyncPoint() {
  return FlagState(m_dwFlags, AM_SAMPLE_SPLICEPOINT);
}

STDMETHODIMP CMediaSample::SetSyncPoint(BOOL bIsSyncPoint) {
  SetFlag(&m_dwFlags, AM_SAMPLE_SPLICEPOINT, bIsSyncPoint);
  return S_OK;
}

STDMETHODIMP CMediaSample::IsPreroll() {
  return FlagState(m_dwFlags, AM_SAMPLE_PREROLL);
}

STDMETHODIMP CMediaSample::SetPreroll(BOOL bIsPreroll) {
  SetFlag(&m_dwFlags, AM_SAMPLE_PREROLL, bIsPreroll);
  return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetActualDataLength() {
  return m_lActual;
}

STDMETHODIMP CMediaSample::SetActualDataLength(LONG length) {
  if (length < 0 || length > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
  m_lActual = length;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** ppMediaType) {
  if (!ppMediaType) return E_POINTER;
  *ppMediaType = nullptr;
  if (!m_pMediaType) return S_FALSE;
  *ppMediaType = CreateMediaType(m_pMediaType);
  return *ppMediaType ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* pMediaType) {
  AM_MEDIA_TYPE* copy = nullptr;
  if (pMediaType) {
    // The copy is made before the old type is freed: running out of memory then leaves the sample
    // unchanged, and pMediaType may even be the attached type itself.
    copy = CreateMediaType(pMediaType);
    if (!copy) return E_OUTOFMEMORY;
  }
  DeleteMediaType(m_pMediaType);
  m_pMediaType = copy;
  SetFlag(&m_dwFlags, AM_SAMPLE_TYPECHANGED, copy != nullptr);
  return S_OK;
}

STDMETHODIMP CMediaSample::IsDiscontinuity() {
  return FlagState(m_dwFlags, AM_SAMPLE_DATADISCONTINUITY);
}

STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL bDiscontinuity) {
  SetFlag(&m_dwFlags, AM_SAMPLE_DATADISCONTINUITY, bDiscontinuity);
  return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
  if (!pTimeStart || !pTimeEnd) return E_POINTER;
  if (!(m_dwFlags & kMediaTimeValid)) return VFW_E_MEDIA_TIME_NOT_SET;
  *pTimeStart = m_MediaStart;
  *pTimeEnd = m_MediaEnd;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
  if (!pTimeStart) {
    m_dwFlags &= ~kMediaTimeValid;
    return S_OK;
  }
  // Tested before any member is written, so a start without a stop leaves the earlier media times
  // in force.
  if (!pTimeEnd) return E_POINTER;
  m_MediaStart = *pTimeStart;
  m_MediaEnd = *pTimeEnd;
  m_dwFlags |= kMediaTimeValid;
  return S_OK;
}

// A size of zero succeeds even with a null pointer; a size beyond the structure is refused. The
// times are copied whether or not they are valid, so the reader has to check dwSampleFlags first.
STDMETHODIMP CMediaSample::GetProperties(DWORD cbProperties, BYTE* pbProperties) {
  if (cbProperties == 0) return S_OK;
  if (!pbProperties) return E_POINTER;
  if (cbProperties > sizeof(AM_SAMPLE2_PROPERTIES)) return E_INVALIDARG;
  AM_SAMPLE2_PROPERTIES props = {};
  props.cbData = cbProperties;
  props.dwTypeSpecificFlags = m_dwTypeSpecificFlags;
  props.dwSampleFlags = m_dwFlags & ~kMediaTimeValid;
  props.lActual = m_lActual;
  props.tStart = m_Start;
  props.tStop = m_End;
  props.dwStreamId = m_dwStreamId;
  // The attached type is lent, not copied: it lives until the sample changes it or goes back.
  props.pMediaType = m_pMediaType;
  props.pbBuffer = m_pBuffer;
  props.cbBuffer = m_cbBuffer;
  // The record is built whole and then cut to the requested length, so a short request can end in
  // the middle of a field.
  std::memcpy(pbProperties, &props, cbProperties);
  return S_OK;
}

STDMETHODIMP CMediaSample::SetProperties(DWORD cbProperties, const BYTE* pbProperties) {
  if (cbProperties == 0) return S_OK;
  if (!pbProperties) return E_POINTER;
  if (cbProperties > sizeof(AM_SAMPLE2_PROPERTIES)) return E_INVALIDARG;
  AM_SAMPLE2_PROPERTIES props = {};
  std::memcpy(&props, pbProperties, cbProperties);
  // A field is applied only if all its bytes were passed. With cbProperties 14, dwSampleFlags
  // (bytes 8 to 11) counts, but lActual (bytes 12 to 15) is ignored.
  auto covers = [cbProperties](size_t offset, size_t size) { return offset + size <= cbProperties; };

  // Check everything before changing anything.
  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer), sizeof(props.pbBuffer)) &&
      props.pbBuffer != m_pBuffer)
    return E_INVALIDARG;
  // The limit is the sample's own m_cbBuffer; the cbBuffer passed in the record is not consulted.
  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, lActual), sizeof(props.lActual)) &&
      (props.lActual < 0 || props.lActual > m_cbBuffer))
    return VFW_E_BUFFER_OVERFLOW;
  AM_MEDIA_TYPE* type = m_pMediaType;
  bool replaceType = covers(offsetof(AM_SAMPLE2_PROPERTIES, pMediaType), sizeof(props.pMediaType)) &&
                     props.pMediaType != m_pMediaType;
  if (replaceType && props.pMediaType) {
    // Copied while the sample is still untouched, so a failed allocation returns with every
    // property as it was.
    type = CreateMediaType(props.pMediaType);
    if (!type) return E_OUTOFMEMORY;
  }

  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwTypeSpecificFlags), sizeof(DWORD)))
    m_dwTypeSpecificFlags = props.dwTypeSpecificFlags;
  // The media-time bit is taken from the sample, not from the caller, so this call neither sets
  // nor clears the validity of the media times.
  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwSampleFlags), sizeof(DWORD)))
    m_dwFlags = (props.dwSampleFlags & ~kMediaTimeValid) | (m_dwFlags & kMediaTimeValid);
  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, lActual), sizeof(LONG))) m_lActual = props.lActual;
  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, tStart), sizeof(REFERENCE_TIME))) m_Start = props.tStart;
  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, tStop), sizeof(REFERENCE_TIME))) m_End = props.tStop;
  if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId), sizeof(DWORD))) m_dwStreamId = props.dwStreamId;
  if (replaceType) {
    DeleteMediaType(m_pMediaType);
    m_pMediaType = type;
  }
  // Without an attached type the flag that announces one cannot stand.
  if (!m_pMediaType) m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
  return S_OK;
}
