// source_seeking.cpp: CSourceSeeking, a source pin's IMediaSeeking.
#include "baseclasses/source_seeking.h"

#include <algorithm>
#include <limits>

namespace {

bool IsMediaTime(const GUID* format) {
  return format == nullptr || *format == TIME_FORMAT_MEDIA_TIME;
}

// An open end lies at the largest time; a move from there stays in range.
REFERENCE_TIME SaturatingAdd(REFERENCE_TIME a, REFERENCE_TIME b) {
  REFERENCE_TIME sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<REFERENCE_TIME>::max() : std::numeric_limits<REFERENCE_TIME>::min();
}

// The new value of a position under SetPositions flags: relative to its old value, or,
// incrementally (meant for the stop), to the new current position.
REFERENCE_TIME Reposition(REFERENCE_TIME old, REFERENCE_TIME current, const LONGLONG* requested,
                          DWORD flags) {
  switch (flags & AM_SEEKING_PositioningBitsMask) {
    case AM_SEEKING_AbsolutePositioning:
      return *requested;
    case AM_SEEKING_RelativePositioning:
      return SaturatingAdd(old, *requested);
    case AM_SEEKING_IncrementalPositioning:
      return SaturatingAdd(current, *requested);
    default:
      return old;
  }
}

bool Moves(DWORD flags) {
  return (flags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning;
}

}  // namespace

REFERENCE_TIME CSourceSeeking::StreamEnd() const {
  const REFERENCE_TIME duration = StreamDuration();
  return duration > 0 ? duration : std::numeric_limits<REFERENCE_TIME>::max();
}

HRESULT CSourceSeeking::ChangeStart(const Segment& next) {
  CommitSegment(next, true);
  return S_OK;
}

HRESULT CSourceSeeking::ChangeStop(const Segment& next) {
  CommitSegment(next, false);
  return S_OK;
}

HRESULT CSourceSeeking::ChangeRate(const Segment& next) {
  CommitSegment(next, false);
  return S_OK;
}

void CSourceSeeking::CommitSegment(const Segment& segment, bool moveCurrent) {
  std::lock_guard position(m_PositionLock);
  m_Segment = segment;
  if (moveCurrent) m_rtCurrent = segment.start;
}

CSourceSeeking::Segment CSourceSeeking::CurrentSegment() const {
  std::lock_guard position(m_PositionLock);
  return m_Segment;
}

REFERENCE_TIME CSourceSeeking::CurrentPosition() const {
  std::lock_guard position(m_PositionLock);
  return m_rtCurrent;
}

void CSourceSeeking::SetCurrentPosition(REFERENCE_TIME current) {
  std::lock_guard position(m_PositionLock);
  m_rtCurrent = current;
}

STDMETHODIMP CSourceSeeking::GetCapabilities(DWORD* pCapabilities) {
  if (pCapabilities == nullptr) return E_POINTER;
  *pCapabilities = m_dwCapabilities;
  return S_OK;
}

STDMETHODIMP CSourceSeeking::CheckCapabilities(DWORD* pCapabilities) {
  if (pCapabilities == nullptr) return E_POINTER;
  const DWORD asked = *pCapabilities;
  *pCapabilities &= m_dwCapabilities;
  if (*pCapabilities == asked) return S_OK;
  return *pCapabilities != 0 ? S_FALSE : E_FAIL;
}

STDMETHODIMP CSourceSeeking::IsFormatSupported(const GUID* pFormat) {
  if (pFormat == nullptr) return E_POINTER;
  return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP CSourceSeeking::QueryPreferredFormat(GUID* pFormat) {
  if (pFormat == nullptr) return E_POINTER;
  *pFormat = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

STDMETHODIMP CSourceSeeking::GetTimeFormat(GUID* pFormat) {
  return QueryPreferredFormat(pFormat);
}

STDMETHODIMP CSourceSeeking::IsUsingTimeFormat(const GUID* pFormat) {
  return IsFormatSupported(pFormat);
}

STDMETHODIMP CSourceSeeking::SetTimeFormat(const GUID* pFormat) {
  if (pFormat == nullptr) return E_POINTER;
  return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CSourceSeeking::GetDuration(LONGLONG* pDuration) {
  if (pDuration == nullptr) return E_POINTER;
  *pDuration = StreamDuration();
  return S_OK;
}

STDMETHODIMP CSourceSeeking::GetStopPosition(LONGLONG* pStop) {
  if (pStop == nullptr) return E_POINTER;
  *pStop = CurrentSegment().stop;
  return S_OK;
}

STDMETHODIMP CSourceSeeking::GetCurrentPosition(LONGLONG* pCurrent) {
  if (pCurrent == nullptr) return E_POINTER;
  *pCurrent = CurrentPosition();
  return S_OK;
}

STDMETHODIMP CSourceSeeking::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                               const GUID* pSourceFormat) {
  if (pTarget == nullptr) return E_POINTER;
  if (!IsMediaTime(pTargetFormat) || !IsMediaTime(pSourceFormat)) return E_INVALIDARG;
  *pTarget = Source;
  return S_OK;
}

STDMETHODIMP CSourceSeeking::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                          DWORD dwStopFlags) {
  const bool movesCurrent = Moves(dwCurrentFlags);
  const bool movesStop = Moves(dwStopFlags);
  if ((movesCurrent && pCurrent == nullptr) || (movesStop && pStop == nullptr)) return E_POINTER;

  std::lock_guard change(m_ChangeLock);
  Segment next = CurrentSegment();
  const REFERENCE_TIME end = StreamEnd();
  next.start =
      std::clamp<REFERENCE_TIME>(Reposition(next.start, next.start, pCurrent, dwCurrentFlags), 0, end);
  next.stop = std::clamp<REFERENCE_TIME>(Reposition(next.stop, next.start, pStop, dwStopFlags), 0, end);
  HRESULT hr = S_OK;
  if (movesCurrent) {
    hr = ChangeStart(next);
  } else if (movesStop) {
    hr = ChangeStop(next);
  }
  if (FAILED(hr)) return hr;
  if (pCurrent != nullptr && (dwCurrentFlags & AM_SEEKING_ReturnTime)) *pCurrent = next.start;
  if (pStop != nullptr && (dwStopFlags & AM_SEEKING_ReturnTime)) *pStop = next.stop;
  return S_OK;
}

STDMETHODIMP CSourceSeeking::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
  if (pCurrent != nullptr) *pCurrent = CurrentPosition();
  if (pStop != nullptr) *pStop = CurrentSegment().stop;
  return S_OK;
}

STDMETHODIMP CSourceSeeking::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) {
  if (pEarliest != nullptr) *pEarliest = 0;
  if (pLatest != nullptr) *pLatest = StreamDuration();
  return S_OK;
}

STDMETHODIMP CSourceSeeking::SetRate(double dRate) {
  if (dRate <= 0.0) return E_INVALIDARG;
  std::lock_guard change(m_ChangeLock);
  Segment next = CurrentSegment();
  next.rate = dRate;
  return ChangeRate(next);
}

STDMETHODIMP CSourceSeeking::GetRate(double* pdRate) {
  if (pdRate == nullptr) return E_POINTER;
  *pdRate = CurrentSegment().rate;
  return S_OK;
}

STDMETHODIMP CSourceSeeking::GetPreroll(LONGLONG* pllPreroll) {
  if (pllPreroll == nullptr) return E_POINTER;
  *pllPreroll = 0;
  return S_OK;
}
