// transform_filter.h: CTransformFilter, a filter with one input and one output pin that makes one
// output sample of each input sample.
#pragma once

#include <atomic>

#include "baseclasses/base_filter.h"
#include "baseclasses/crit_sec.h"
#include "baseclasses/media_type.h"
#include "baseclasses/transform_input_pin.h"
#include "baseclasses/transform_output_pin.h"

// Per input sample (the input pin's Receive, under m_csReceive): InitializeOutputSample takes an
// output buffer and copies the input sample's properties, Transform fills it, and the output pin
// delivers it; Transform's S_FALSE drops it quietly (the first drop of a run is reported to the
// graph as EC_QUALITY_CHANGE), a failure drops it and goes back upstream. Stream events go
// downstream through the virtuals EndOfStream, BeginFlush, EndFlush and NewSegment.
//
// Locks, outermost first: m_csFilter (m_pLock: state changes, connection, flushing), then
// m_csReceive (samples and end of stream), then the allocators' own; each pin's m_csConnection (its
// peer, type and allocator) is a leaf under any of them, so what a streaming thread asks of the pins
// (ConnectedTo, ConnectionMediaType, GetAllocator, seeking passed upstream) never waits for
// m_csFilter. Stop decommits both allocators before it takes m_csReceive, which ends a Receive
// waiting for an output buffer.
class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(LPCTSTR pName, LPUNKNOWN pUnk, REFCLSID clsid);
  ~CTransformFilter() override;

  // Two pins: 0 the input, 1 the output, made on first demand (NULL when out of memory).
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;

  // What a derived filter provides.
  // The default fails (E_UNEXPECTED): a filter that does not override Receive needs it.
  virtual HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut);
  virtual HRESULT CheckInputType(const CMediaType* mtIn) = 0;
  virtual HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) = 0;
  virtual HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) = 0;

  // Hooks with defaults that succeed and do nothing.
  virtual HRESULT StartStreaming() { return S_OK; }
  virtual HRESULT StopStreaming() { return S_OK; }
  // S_FALSE: the quality message goes on upstream.
  virtual HRESULT AlterQuality(Quality q) { return S_FALSE; }
  // After a pin recorded its connection type.
  virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) { return S_OK; }
  virtual HRESULT CheckConnect(PIN_DIRECTION dir, IPin* pPin) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION dir) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin) { return S_OK; }

  // Stream events from the input pin; the defaults pass them downstream.
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  // One input sample, with m_csReceive held.
  virtual HRESULT Receive(IMediaSample* pSample);

 protected:
  friend class CTransformInputPin;
  friend class CTransformOutputPin;

  virtual HRESULT InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample);

  // End of stream has gone downstream: Pause sends one for an unconnected input; a derived filter
  // may keep the flag itself.
  std::atomic<BOOL> m_bEOSDelivered{FALSE};
  std::atomic<BOOL> m_bSampleSkipped{FALSE};
  std::atomic<BOOL> m_bQualityChanged{FALSE};

  CCritSec m_csFilter;
  CCritSec m_csReceive;

  CTransformInputPin* m_pInput = nullptr;  // owned, made by GetPin
  CTransformOutputPin* m_pOutput = nullptr;
};
