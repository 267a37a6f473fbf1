// test_sample.h: media samples for the frame history tests: a CMediaSample over bytes and times
// the test chooses, and one whose data pointer or length is refused.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "baseclasses/media_sample.h"
#include "platform/dshow.h"

// Owns its bytes; without a start the sample carries no times, with a start alone it reports a
// stop of start + 1. Lives on the test's stack: no allocator, no reference counting.
class FrameSample {
 public:
  FrameSample(std::vector<BYTE> bytes, std::optional<REFERENCE_TIME> start,
              std::optional<REFERENCE_TIME> stop)
      : m_bytes(std::move(bytes)),
        m_sample(TEXT("test frame"), nullptr, &m_hr, m_bytes.data(), static_cast<LONG>(m_bytes.size())) {
    REFERENCE_TIME startTime = start.value_or(0);
    REFERENCE_TIME stopTime = stop.value_or(0);
    m_sample.SetTime(start ? &startTime : nullptr, stop ? &stopTime : nullptr);
  }
  FrameSample(const FrameSample&) = delete;
  FrameSample& operator=(const FrameSample&) = delete;

  IMediaSample* get() { return &m_sample; }
  CMediaSample& sample() { return m_sample; }

 private:
  std::vector<BYTE> m_bytes;
  HRESULT m_hr = S_OK;
  CMediaSample m_sample;
};

// A sample whose GetPointer fails with the given code, or whose actual length is what the test
// says (a CMediaSample never reports a negative one).
class RefusingSample : public CMediaSample {
 public:
  RefusingSample(BYTE* pBytes, LONG size, HRESULT pointerResult, LONG actualLength)
      : CMediaSample(TEXT("refusing sample"), nullptr, &m_hr, pBytes, size),
        m_pointerResult(pointerResult),
        m_actualLength(actualLength) {
    REFERENCE_TIME start = 80, stop = 120;
    SetTime(&start, &stop);
  }

  STDMETHODIMP GetPointer(BYTE** ppBuffer) override {
    return FAILED(m_pointerResult) ? m_pointerResult : CMediaSample::GetPointer(ppBuffer);
  }
  STDMETHODIMP_(LONG) GetActualDataLength() override { return m_actualLength; }

 private:
  HRESULT m_hr = S_OK;
  const HRESULT m_pointerResult;
  const LONG m_actualLength;
};
