// znsshot_continuous.cpp: continuous series: starting and ending them, and the firing step that
// takes their pictures on the streaming thread.
#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "filter/znsshot.h"
#include "history/media_time.h"
#include "log/dump_message.h"

namespace {

// One picture fewer to take. A count that started at 0 or below must never reach 0, so it stays at
// the lowest LONG instead of wrapping round to the positive counts.
LONG CountDown(LONG count) {
  return count == std::numeric_limits<LONG>::min() ? count : count - 1;
}

}  // namespace

STDMETHODIMP ZNSShot::SnapShotContinue(SnapShotContinueCallback pfnCallback, REFERENCE_TIME rtStartTime,
                                       LONG lPhotoCount, REFERENCE_TIME rtIntervalFrameTime, DWORD dwContext,
                                       LONG lWidth, LONG lHeight) {
  DumpMessage("[VIduz] enter SnapShotContinue( ): PhotoCount : %d ,StartTime: %u , IntervalFrameTime: %u \n",
              lPhotoCount, static_cast<unsigned>(rtStartTime), static_cast<unsigned>(rtIntervalFrameTime));
  CAutoLock lock(&m_SeriesLock);
  // Raised before the test: a series started without a callback is switched off by the next sample.
  m_bSnapShotContinue = TRUE;
  if (!pfnCallback) return E_FAIL;
  m_Series.pfnCallback = pfnCallback;
  m_Series.dwContext = dwContext;
  m_Series.lPhotoCount = lPhotoCount;
  m_Series.lWidth = lWidth;
  m_Series.lHeight = lHeight;
  m_Series.rtInterval = rtIntervalFrameTime;
  m_Series.rtCatchTime = rtStartTime;
  ++m_Series.generation;
  DumpMessage("[VIduz] Leave SnapShotContinue( ): PhotoCount : %d ,IntervalFrameTime: %u \n", lPhotoCount,
              static_cast<unsigned>(rtIntervalFrameTime));
  return S_OK;
}

STDMETHODIMP ZNSShot::SnapShotContinueWithSetTime(SnapShotContinueCallback pfnCallback,
                                                  SnapShotSetTimeCallback pfnSetTime,
                                                  REFERENCE_TIME rtStartTime, LONG lPhotoCount,
                                                  DWORD dwContext, LONG lWidth, LONG lHeight) {
  DumpMessage("[VIduz] enter SnapShotContinueWithSetTime( ): PhotoCount : %d ,StartTime: %u \n", lPhotoCount,
              static_cast<unsigned>(rtStartTime));
  CAutoLock lock(&m_SeriesLock);
  m_bSnapShotContinue = TRUE;
  if (!pfnCallback || !pfnSetTime) return E_FAIL;
  m_Series.pfnCallback = pfnCallback;
  m_Series.pfnSetTime = pfnSetTime;
  m_Series.dwContext = dwContext;
  m_Series.lPhotoCount = lPhotoCount;
  m_Series.lWidth = lWidth;
  m_Series.lHeight = lHeight;
  m_Series.rtCatchTime = rtStartTime;
  ++m_Series.generation;
  DumpMessage("[VIduz] Leave SnapShotContinueWithSetTime( ): PhotoCount : %d \n", lPhotoCount);
  return S_OK;
}

STDMETHODIMP ZNSShot::AbortSnapShotContinue() {
  DumpMessage("[VIDUZ]AbortSnapShotContinue()");
  {
    CAutoLock lock(&m_SeriesLock);
    m_bSnapShotContinue = FALSE;
    m_Series = Series{.generation = m_Series.generation + 1};
  }
  m_BufferPool.signalBufferReady();
  return S_OK;
}

ZNSShot::Series ZNSShot::ReadSeries() {
  CAutoLock lock(&m_SeriesLock);
  return m_Series;
}

bool ZNSShot::IsCurrentSeries(uint64_t generation) {
  CAutoLock lock(&m_SeriesLock);
  return m_bSnapShotContinue && m_Series.generation == generation;
}

// One catch: capture the sample, make the picture and hand it over. Only the series the picture was
// taken for receives it; one aborted or replaced meanwhile gets nothing.
HRESULT ZNSShot::TakeSeriesPicture(IMediaSample* pIn, const Series& series) {
  bool hasWorkBuffer = false;
  {
    CAutoLock lock(&m_SnapShotLock);
    DumpMessage("[VIDUZ] m_SnapShotLock enter \n");
    CaptureSample(pIn, Capture::kTimed);
    DumpMessage("[VIDUZ] m_SnapShotLock leave\n");
    hasWorkBuffer = m_pData != nullptr;
  }
  const REFERENCE_TIME catchTime = series.rtCatchTime;
  DumpMessage("[VIduz] SnapShotContinue at Transform() :%I64d times \n",
              static_cast<LONGLONG>(series.lPhotoCount));
  DumpMessage("[VIduz] Transform() Catched  at time = %I64d \n", catchTime);
  const size_t bytes =
      static_cast<size_t>(std::max<LONG>(series.lWidth, 0)) * 3 * std::max<LONG>(series.lHeight, 0);
  std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes]);
  if (!pixels) return E_OUTOFMEMORY;
  if (!hasWorkBuffer) {
    series.pfnCallback(nullptr, catchTime, series.dwContext);
    return S_OK;
  }
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.get();
  // The public request, waits included: with keep-buffer off its capture wait cannot be met from this
  // thread, so the picture is NULL after a second.
  const HRESULT hr = SnapShot(&bitmap, series.lWidth, series.lHeight);
  if (IsCurrentSeries(series.generation))
    series.pfnCallback(SUCCEEDED(hr) ? &bitmap : nullptr, catchTime, series.dwContext);
  return S_OK;
}

HRESULT ZNSShot::FireSeries(IMediaSample* pIn, REFERENCE_TIME rtStart, REFERENCE_TIME rtStop) {
  Series series = ReadSeries();
  if (!series.pfnCallback) {
    DumpMessage("[VIduz] m_pfnCallbackFunction is NULL \n");
    CAutoLock lock(&m_SeriesLock);
    if (!m_Series.pfnCallback) m_bSnapShotContinue = FALSE;
    return S_OK;
  }
  // Due or behind, or due inside this sample.
  if (series.rtCatchTime > rtStart && series.rtCatchTime >= rtStop) return S_OK;

  for (int catches = 0; catches < kMaxCatchesPerSample; ++catches) {
    if (HRESULT hr = TakeSeriesPicture(pIn, series); FAILED(hr)) return hr;
    const REFERENCE_TIME caught = series.rtCatchTime;
    bool finished = false;
    {
      CAutoLock lock(&m_SeriesLock);
      if (!m_bSnapShotContinue || m_Series.generation != series.generation) return S_OK;
      m_Series.lPhotoCount = CountDown(m_Series.lPhotoCount);
      finished = m_Series.lPhotoCount == 0;
      if (!finished && !m_Series.pfnSetTime)
        m_Series.rtCatchTime = AddTimes(m_Series.rtCatchTime, m_Series.rtInterval);
      series = m_Series;
    }
    if (finished) {
      DumpMessage("[VIduz] SnapShotContinue at Transform() Finished \n");
      series.pfnCallback(nullptr, caught, series.dwContext);
      if (IsCurrentSeries(series.generation)) AbortSnapShotContinue();
      return S_OK;
    }
    if (series.pfnSetTime) {
      REFERENCE_TIME next = caught;
      series.pfnSetTime(caught, &next, series.dwContext);
      CAutoLock lock(&m_SeriesLock);
      if (!m_bSnapShotContinue || m_Series.generation != series.generation) return S_OK;
      m_Series.rtCatchTime = next;
      series = m_Series;
    }
    if (!IsCurrentSeries(series.generation)) return S_OK;
    // Another picture of this sample while the catch time stays inside its interval.
    if (series.rtCatchTime < rtStart || series.rtCatchTime >= rtStop) return S_OK;
  }
  return S_OK;
}
