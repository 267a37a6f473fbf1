// test_sample.h: an IMediaSample over bytes and times the test chooses, with a failing GetPointer.
#pragma once

#include <optional>
#include <vector>

#include "platform/dshow.h"

// Lives on the test's stack: reference counting is not used by its callers.
class TestSample : public IMediaSample {
 public:
  TestSample(std::vector<BYTE> bytes, std::optional<REFERENCE_TIME> start, std::optional<REFERENCE_TIME> stop)
      : m_bytes(std::move(bytes)),
        m_start(start),
        m_stop(stop),
        m_actualLength(static_cast<LONG>(m_bytes.size())) {}

  void failGetPointer(HRESULT hr) { m_pointerResult = hr; }
  void setActualLength(LONG length) { m_actualLength = length; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    if (ppv != nullptr) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetPointer(BYTE** ppBuffer) override {
    if (FAILED(m_pointerResult)) return m_pointerResult;
    *ppBuffer = m_bytes.data();
    return S_OK;
  }
  LONG STDMETHODCALLTYPE GetSize() override { return static_cast<LONG>(m_bytes.size()); }
  // The documented contract: no start is an error; a start without a stop reports start + 1.
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pEnd) override {
    if (!m_start) return VFW_E_SAMPLE_TIME_NOT_SET;
    *pStart = *m_start;
    if (!m_stop) {
      *pEnd = *m_start + 1;
      return VFW_S_NO_STOP_TIME;
    }
    *pEnd = *m_stop;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsSyncPoint() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetSyncPoint(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsPreroll() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE SetPreroll(BOOL) override { return E_NOTIMPL; }
  LONG STDMETHODCALLTYPE GetActualDataLength() override { return m_actualLength; }
  HRESULT STDMETHODCALLTYPE SetActualDataLength(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMediaType(AM_MEDIA_TYPE** ppType) override {
    *ppType = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE SetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsDiscontinuity() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE SetDiscontinuity(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMediaTime(LONGLONG*, LONGLONG*) override { return VFW_E_MEDIA_TIME_NOT_SET; }
  HRESULT STDMETHODCALLTYPE SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }

 private:
  std::vector<BYTE> m_bytes;
  std::optional<REFERENCE_TIME> m_start;
  std::optional<REFERENCE_TIME> m_stop;
  LONG m_actualLength;
  HRESULT m_pointerResult = S_OK;
};
