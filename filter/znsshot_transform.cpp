// znsshot_transform.cpp: the per-sample path: capture, media times, gaps, and the pass-through copy.
#include <algorithm>
#include <cstdint>
#include <new>

#include "filter/znsshot.h"
#include "history/media_time.h"
#include "log/dump_message.h"

namespace {

constexpr size_t kMaxGaps = 30;

HRESULT OutOfMemory() {
  DumpMessage("[VIduz] Out of memory \n");
  return E_OUTOFMEMORY;
}

// The bytes a sample holds: the length it reports, within its own buffer. The length comes from the
// upstream filter, and nothing past the buffer is ever read.
LONG HeldLength(IMediaSample* pSample) {
  // The outer limit turns a negative reported length into zero, which SampleBytes then treats as
  // nothing to capture.
  return std::max<LONG>(std::min(pSample->GetActualDataLength(), pSample->GetSize()), 0);
}

// The sample's data and length when there is something to capture.
bool SampleBytes(IMediaSample* pSample, BYTE** ppData, LONG* plLength) {
  *ppData = nullptr;
  if (FAILED(pSample->GetPointer(ppData)) || !*ppData) return false;
  *plLength = HeldLength(pSample);
  return *plLength > 0;
}

// A replacement buffer for a capture of a new length; NULL when out of memory.
std::unique_ptr<BYTE[]> NewCaptureBuffer(LONG lLength) {
  // The length must be positive, which SampleBytes ensures for both callers; the cast would make a
  // negative one enormous.
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[static_cast<size_t>(lLength)]);
}

}  // namespace

HRESULT ZNSShot::Transform(IMediaSample* pIn, IMediaSample* pOut) {
  m_bEOSDelivered = FALSE;
  if (m_bPoolMode) return PoolTransform(pIn, pOut);

  CAutoLock transformLock(&m_TransformLock);
  DumpMessage("[ZNSShot][Transform]\n");
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  if (pIn) {
    CAutoLock snapShotLock(&m_SnapShotLock);
    DumpMessage("[ZNSShot][Transform] m_SnapShotLock enter \n");
    if (FAILED(DynamicFormatChange(pIn))) return OutOfMemory();
    if (FAILED(CaptureSample(pIn, ClassicCapture()))) return OutOfMemory();
    REFERENCE_TIME stampStart = 0;
    REFERENCE_TIME stampStop = 0;
    pIn->GetTime(&stampStart, &stampStop);
    start = AddTimes(stampStart, m_rtSegmentStart);
    stop = StopTime(start, AddTimes(stampStop, m_rtSegmentStart));
    DumpMessage("[ZNSShot][Transform] Current time : %I64d \n", start);
    DumpMessage("[ZNSShot][Transform] Stop time : %I64d \n", stop);
    DumpMessage("[ZNSShot][Transform] Catch time : %I64d \n", ReadSeries().rtCatchTime);
    DumpMessage("[ZNSShot][Transform] m_rtFrameDuration = %I64d \n", m_rtFrameDuration.load());
    DumpMessage("[ZNSShot][Transform] Frame Duration time : %I64d \n", SubtractTimes(stop, start));
    if (FAILED(MeasureGap(start, true))) return OutOfMemory();
    m_rtLastSampleTime = start;
    DumpMessage("[ZNSShot][Transform] m_SnapShotLock leave\n");
  }
  if (m_bSnapShotContinue && FAILED(FireSeries(pIn, start, stop))) return OutOfMemory();
  if (FAILED(CheckOutputTypeChange(pOut))) return E_FAIL;
  return CopySample(pIn, pOut);
}

HRESULT ZNSShot::PoolTransform(IMediaSample* pIn, IMediaSample* pOut) {
  CAutoLock transformLock(&m_TransformLock);
  // The base class takes S_FALSE from Transform as a sample to drop, not as an error, so streaming
  // goes on.
  if (m_bFlushing) return S_FALSE;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  if (pIn) {
    CAutoLock snapShotLock(&m_SnapShotLock);
    if (FAILED(DynamicFormatChange(pIn))) return OutOfMemory();
    bool stored = false;
    if ((m_bKeepBuffer && !m_bSnapShotContinue) || m_bSnapShot) {
      const HRESULT hr = m_BufferPool.addBuffer(pIn, m_rtSegmentStart);
      if (FAILED(hr)) return S_FALSE;
      // Success codes other than S_OK mean the sample was not stored, and then m_rtBufferTime
      // keeps its value.
      stored = hr == S_OK;
    }
    // Just the out-of-memory result matters here; a sample without a time stamp still passes
    // through.
    if (GetSampleTimes(pIn, &start, &stop) == E_OUTOFMEMORY) return OutOfMemory();
    if (stored) m_rtBufferTime = start;
    m_rtLastSampleTime = start;
  }
  if (m_bSnapShotContinue && FAILED(FireSeries(pIn, start, stop))) return OutOfMemory();
  if (FAILED(CheckOutputTypeChange(pOut))) return E_FAIL;
  return CopySample(pIn, pOut);
}

REFERENCE_TIME ZNSShot::StopTime(REFERENCE_TIME rtStart, REFERENCE_TIME rtStampStop) const {
  // The duration is atomic and is read once, so the test and the sum use the same value. With a
  // duration of 333667, a start of 10000000 stops at 10333667; without a known duration the
  // stamp's stop time stands.
  const REFERENCE_TIME duration = m_rtFrameDuration;
  return duration > 0 ? AddTimes(rtStart, duration) : rtStampStop;
}

HRESULT ZNSShot::GetSampleTimes(IMediaSample* pSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) {
  // The caller must initialise both times, since they are used below even when the sample has no
  // stamp. Calling this before m_rtLastSampleTime is updated is what makes the measured gap right.
  const HRESULT hr = pSample->GetTime(pStart, pStop);
  *pStart = AddTimes(*pStart, m_rtSegmentStart);
  *pStop = StopTime(*pStart, AddTimes(*pStop, m_rtSegmentStart));
  if (FAILED(MeasureGap(*pStart, false))) return E_OUTOFMEMORY;
  return hr;
}

HRESULT ZNSShot::MeasureGap(REFERENCE_TIME rtStart, bool bLog) {
  // A last time of zero means no earlier sample; NewSegment resets it, so no gap spans two
  // segments. Once 30 gaps are collected, later ones are ignored.
  if (m_rtLastSampleTime == 0 || !m_bMeasureDuration || m_vecDuration.size() >= kMaxGaps) return S_OK;
  const REFERENCE_TIME gap = SubtractTimes(rtStart, m_rtLastSampleTime);
  if (bLog) DumpMessage("[ZNSShot][Transform] will push duration [%d] into vector \n", static_cast<int>(gap));
  // Repeated or backward times give no usable duration and are left out; samples at 10000000 and
  // 10333667 add 333667.
  if (gap <= 0) return S_OK;
  try {
    m_vecDuration.push_back(gap);
  } catch (const std::bad_alloc&) {
    // The exception is turned into a result code here, so it does not travel through the streaming
    // call.
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

ZNSShot::Capture ZNSShot::ClassicCapture() const {
  if (m_bKeepBuffer && !m_bSnapShotContinue) return Capture::kTimed;
  return m_bSnapShot ? Capture::kRequested : Capture::kNone;
}

namespace {

// How the two captures differ besides copying the sample into the kept frame.
struct CaptureRule {
  const char* badPointer;        // written whatever the log switch says
  bool answersRequest;           // lowers m_bSnapShot once it has copied
  bool notesTime;                // logs, and notes the sample's time in m_rtBufferTime
  bool endsSampleWithoutMemory;  // a failed replacement of the buffer ends the sample
};

constexpr CaptureRule kRequestedRule = {"[ZNSShot][Transform] Bad Pointer", true, false, true};
constexpr CaptureRule kTimedRule = {"[ZNSShot][GetBufferFromSample] Bad Pointer", false, true, false};

}  // namespace

HRESULT ZNSShot::CaptureSample(IMediaSample* pSample, Capture capture) {
  if (capture == Capture::kNone) return S_OK;
  const CaptureRule& rule = capture == Capture::kRequested ? kRequestedRule : kTimedRule;
  // Every caller holds it already: a capture is always part of a whole sample.
  CAutoLock transformLock(&m_TransformLock);
  BYTE* data = nullptr;
  LONG length = 0;
  if (!pSample || !SampleBytes(pSample, &data, &length)) return S_OK;
  if (length != m_lByteSize) {
    m_pByte.reset();
    m_pByte = NewCaptureBuffer(length);
    if (!m_pByte) return rule.endsSampleWithoutMemory ? E_OUTOFMEMORY : S_OK;
    m_lByteSize = length;
    if (rule.notesTime) {
      DumpMessage("[ZNSShot][GetBufferFromSample] m_pByte lDataLen = %d \n", length);
      // The picture size of a target rectangle may be far larger than a LONG holds: its low 32 bits.
      DumpMessage("[ZNSShot][GetBufferFromSample] m_pData lDataLen = %d \n",
                  static_cast<int>(int64_t{m_lRcBottom} * 3 * m_lRcRight));
    }
  }
  // A buffer whose replacement failed stays missing until a sample of another length comes.
  if (m_pByte) {
    if (IsBadReadPtr(data, static_cast<UINT_PTR>(length))) {
      DumpMessageAlways(rule.badPointer);
    } else {
      std::copy_n(data, length, m_pByte.get());
      KeptFrameCaptured();
      if (rule.answersRequest) m_bSnapShot = FALSE;
      m_bBufferReady = TRUE;
      if (rule.notesTime) DumpMessage("[ZNSShot][GetBufferFromSample] copy to m_pByte finished \n");
    }
  }
  if (!rule.notesTime) return S_OK;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  pSample->GetTime(&start, &stop);
  m_rtBufferTime = AddTimes(start, m_rtSegmentStart);
  DumpMessage("[ZNSShot][GetBufferFromSample] GetBufferFromSample() Buffer time : %I64d \n", m_rtBufferTime);
  return S_OK;
}

void ZNSShot::KeptFrameCaptured() {
  m_lByteWidth = m_bmpHeader.biWidth;
  m_lByteHeight = m_bmpHeader.biHeight;
}

HRESULT ZNSShot::CheckOutputTypeChange(IMediaSample* pOut) {
  if (!pOut) return S_OK;
  AM_MEDIA_TYPE* attached = nullptr;
  // The sample hands out its own allocated type, which must be released with DeleteMediaType on
  // each path.
  if (pOut->GetMediaType(&attached) != S_OK || !attached) {
    if (attached) DeleteMediaType(attached);
    return S_OK;
  }
  if (!m_bPoolMode) DumpMessage("[VIduz] format change detected \n");
  // CMediaType adds no fields to AM_MEDIA_TYPE: the pins take the sample's type as it is.
  const auto* type = static_cast<const CMediaType*>(attached);
  // The pin must accept the type before it is set; a refusal becomes E_FAIL and makes Transform
  // fail before the copy.
  const HRESULT hr = m_pOutput->CheckMediaType(type) != S_OK ? E_FAIL : m_pOutput->SetMediaType(type);
  DeleteMediaType(attached);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZNSShot::CopySample(IMediaSample* pIn, IMediaSample* pOut) {
  if (!pIn || !pOut) return E_POINTER;
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  pIn->GetPointer(&src);
  pOut->GetPointer(&dst);
  if (!src || !dst) return E_POINTER;

  const LONG copied = CopyPicture(src, HeldLength(pIn), dst, std::max<LONG>(pOut->GetSize(), 0));
  // A type of fixed-size samples says how long each is; otherwise the length is what was copied.
  const CMediaType& outputType = m_pOutput->CurrentMediaType();
  pOut->SetActualDataLength(outputType.IsFixedSize() ? static_cast<LONG>(outputType.GetSampleSize())
                                                     : copied);
  CopySampleProperties(pIn, pOut);
  return S_OK;
}

LONG ZNSShot::CopyPicture(const BYTE* src, LONG inLength, BYTE* dst, LONG outSize) {
  if (!m_pfnCopyRows || m_lInRowBytes <= 0 || m_lOutRowBytes <= 0) {
    // No row layout known for both pins: the bytes both samples hold, as one block.
    const LONG bytes = std::min(inLength, outSize);
    std::copy_n(src, bytes, dst);
    return bytes;
  }
  // Never more rows than either sample holds, never a row longer than the shorter of the two.
  const LONG rowBytes = std::min(m_lInRowBytes, m_lOutRowBytes);
  const LONG rows =
      std::min({std::max<LONG>(m_lCopyHeight, 0), inLength / m_lInRowBytes, outSize / m_lOutRowBytes});
  const LONG width = std::min(m_lCopyWidth, rowBytes / 2) & ~1;
  if (m_lOutRowBytes >= m_lInRowBytes) {
    m_pfnCopyRows(dst, src, width, rows, m_lOutRowBytes, m_lInRowBytes);
  } else {
    for (LONG row = 0; row < rows; ++row)
      m_pfnCopyRows(dst + static_cast<ptrdiff_t>(row) * m_lOutRowBytes,
                    src + static_cast<ptrdiff_t>(row) * m_lInRowBytes, width, 1, rowBytes, rowBytes);
  }
  return rows * m_lOutRowBytes;
}

HRESULT ZNSShot::CopySampleProperties(IMediaSample* pSource, IMediaSample* pDest) {
  if (!pSource || !pDest) return E_POINTER;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  // Copied on S_OK alone, so a stamp reported with any other success code, such as a start without
  // a stop time, is not carried over.
  if (pSource->GetTime(&start, &stop) == S_OK) pDest->SetTime(&start, &stop);
  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  if (pSource->GetMediaTime(&mediaStart, &mediaStop) == S_OK) pDest->SetMediaTime(&mediaStart, &mediaStop);

  HRESULT hr = pSource->IsSyncPoint();
  // S_OK and S_FALSE are the yes and no answers; anything else is an error and ends the copying,
  // with the properties set so far left in place.
  if (hr != S_OK && hr != S_FALSE) return E_UNEXPECTED;
  pDest->SetSyncPoint(hr == S_OK);

  AM_MEDIA_TYPE* type = nullptr;
  pSource->GetMediaType(&type);
  // Called even when the source has no type, so the null is passed on instead of being skipped.
  pDest->SetMediaType(type);
  if (type) DeleteMediaType(type);

  hr = pSource->IsPreroll();
  if (hr != S_OK && hr != S_FALSE) return E_UNEXPECTED;
  pDest->SetPreroll(hr == S_OK);

  hr = pSource->IsDiscontinuity();
  if (hr != S_OK && hr != S_FALSE) return E_UNEXPECTED;
  pDest->SetDiscontinuity(hr == S_OK);
  return S_OK;
}
