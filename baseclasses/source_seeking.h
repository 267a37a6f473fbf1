// source_seeking.h: CSourceSeeking, the whole of IMediaSeeking for a source's output pin, with hooks
// on changes of the start, the stop and the rate.
#pragma once

#include <mutex>

#include "platform/dshow.h"

// Positions are in TIME_FORMAT_MEDIA_TIME, the only format, on the stream's own times. The start
// and the stop stay within [0, end], the end being the duration or, for a stream of unknown length
// (duration 0), the largest time. The current position is where the stream is: the start after a
// seek, then what the source reports with SetCurrentPosition.
//
// The derived class supplies IUnknown (the pin's) and the duration. A change is decided here and
// handed to a hook, which makes it hold (CommitSegment) at the moment the source can take it, e.g.
// with its streaming thread stopped; by default it holds at once.
//
// Locks: ChangeLock() serialises the changes with the source's own starts and stops and is held
// while a hook runs; the position lock inside is a leaf, so the streaming thread may read the
// segment and report its position while a hook waits for it.
class CSourceSeeking : public IMediaSeeking {
 public:
  struct Segment {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    double rate = 1.0;
  };

  STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
  // S_OK when every capability asked for is there, S_FALSE when some are, E_FAIL when none is;
  // *pCapabilities keeps those that are.
  STDMETHODIMP CheckCapabilities(DWORD* pCapabilities) override;
  STDMETHODIMP IsFormatSupported(const GUID* pFormat) override;
  STDMETHODIMP QueryPreferredFormat(GUID* pFormat) override;
  STDMETHODIMP GetTimeFormat(GUID* pFormat) override;
  STDMETHODIMP IsUsingTimeFormat(const GUID* pFormat) override;
  STDMETHODIMP SetTimeFormat(const GUID* pFormat) override;
  STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
  STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
  STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
  // NULL for a format means the one in use.
  STDMETHODIMP ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                 const GUID* pSourceFormat) override;
  // A new current position goes to ChangeStart (with the new stop, if one is given too); a new stop
  // alone to ChangeStop. Relative positions move from the old value; an incremental stop from the
  // new start. Times that overflow saturate.
  STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                            DWORD dwStopFlags) override;
  STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
  // Only forward rates: E_INVALIDARG for a rate of 0 or less.
  STDMETHODIMP SetRate(double dRate) override;
  STDMETHODIMP GetRate(double* pdRate) override;
  STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

  static constexpr DWORD kDefaultCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                                AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetCurrentPos |
                                                AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

 protected:
  explicit CSourceSeeking(DWORD capabilities = kDefaultCapabilities) : m_dwCapabilities(capabilities) {}
  virtual ~CSourceSeeking() = default;

  // The stream's duration; 0 when its length is unknown.
  virtual REFERENCE_TIME StreamDuration() const = 0;
  // Where the segment may reach: the duration, or the largest time when the length is unknown.
  REFERENCE_TIME StreamEnd() const;

  // Each gets the segment asked for and makes it hold with CommitSegment (the default does so at
  // once). ChangeStart: a new start, with the current position moved to it; ChangeStop: a new stop
  // alone; ChangeRate: a new rate.
  virtual HRESULT ChangeStart(const Segment& next);
  virtual HRESULT ChangeStop(const Segment& next);
  virtual HRESULT ChangeRate(const Segment& next);

  // Makes `segment` the one in force; with moveCurrent, the current position goes to its start. The
  // segment starts as {0, 0, 1.0}: a derived constructor commits its first one, {0, StreamEnd()}.
  void CommitSegment(const Segment& segment, bool moveCurrent);
  Segment CurrentSegment() const;
  REFERENCE_TIME CurrentPosition() const;
  // The source reports where its stream is.
  void SetCurrentPosition(REFERENCE_TIME position);

  std::mutex& ChangeLock() { return m_ChangeLock; }

 private:
  const DWORD m_dwCapabilities;
  std::mutex m_ChangeLock;
  mutable std::mutex m_PositionLock;
  Segment m_Segment;
  REFERENCE_TIME m_rtCurrent = 0;
};
