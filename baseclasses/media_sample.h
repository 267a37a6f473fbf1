// media_sample.h: CMediaSample, one buffer of an allocator with every IMediaSample property.
#pragma once

#include <atomic>

#include "platform/dshow.h"

class CBaseAllocator;

// Belongs to its allocator: the last Release hands the sample back (CBaseAllocator::ReleaseBuffer)
// instead of deleting it, with its properties cleared for the next user. A sample is filled and read
// by one thread at a time; only its reference count is shared.
class CMediaSample : public IMediaSample2 {
 public:
  CMediaSample(LPCTSTR pName, CBaseAllocator* pAllocator, HRESULT* phr, LPBYTE pBuffer = nullptr,
               LONG length = 0);
  virtual ~CMediaSample();
  CMediaSample(const CMediaSample&) = delete;
  CMediaSample& operator=(const CMediaSample&) = delete;

  // The buffer this sample hands out (not owned); the actual length becomes the whole buffer.
  HRESULT SetPointer(BYTE* ptr, LONG cBytes);

  // IUnknown: IMediaSample and IMediaSample2.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IMediaSample
  STDMETHODIMP GetPointer(BYTE** ppBuffer) override;
  STDMETHODIMP_(LONG) GetSize() override;
  // VFW_E_SAMPLE_TIME_NOT_SET without a start; VFW_S_NO_STOP_TIME with a start alone, the stop
  // then reading start + 1.
  STDMETHODIMP GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
  // NULL start: no times; NULL stop: a start alone.
  STDMETHODIMP SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
  STDMETHODIMP IsSyncPoint() override;
  STDMETHODIMP SetSyncPoint(BOOL bIsSyncPoint) override;
  STDMETHODIMP IsPreroll() override;
  STDMETHODIMP SetPreroll(BOOL bIsPreroll) override;
  STDMETHODIMP_(LONG) GetActualDataLength() override;
  // VFW_E_BUFFER_OVERFLOW for a length outside 0..GetSize().
  STDMETHODIMP SetActualDataLength(LONG length) override;
  // S_FALSE and *ppMediaType NULL when no type is attached; the caller deletes the copy it gets.
  STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** ppMediaType) override;
  // Attaches a copy of the type; NULL detaches.
  STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* pMediaType) override;
  STDMETHODIMP IsDiscontinuity() override;
  STDMETHODIMP SetDiscontinuity(BOOL bDiscontinuity) override;
  // VFW_E_MEDIA_TIME_NOT_SET when none is set.
  STDMETHODIMP GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
  // NULL start: no media times; a start needs its stop.
  STDMETHODIMP SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;

  // IMediaSample2: the leading cbProperties bytes of an AM_SAMPLE2_PROPERTIES.
  STDMETHODIMP GetProperties(DWORD cbProperties, BYTE* pbProperties) override;
  STDMETHODIMP SetProperties(DWORD cbProperties, const BYTE* pbProperties) override;

 protected:
  friend class CBaseAllocator;

  // Back to a blank sample: no times, flags or type; the whole buffer as its actual length.
  void ResetProperties();

  DWORD m_dwFlags = 0;              // AM_SAMPLE_* flags
  DWORD m_dwTypeSpecificFlags = 0;  // carried for IMediaSample2 only
  LPBYTE m_pBuffer;
  LONG m_lActual;
  LONG m_cbBuffer;
  CBaseAllocator* const m_pAllocator;
  CMediaSample* m_pNext = nullptr;  // the allocator's free list
  REFERENCE_TIME m_Start = 0;
  REFERENCE_TIME m_End = 0;
  LONGLONG m_MediaStart = 0;
  LONGLONG m_MediaEnd = 0;
  AM_MEDIA_TYPE* m_pMediaType = nullptr;
  DWORD m_dwStreamId = AM_STREAM_MEDIA;
  std::atomic<LONG> m_cRef{0};
};
