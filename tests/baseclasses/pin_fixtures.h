// pin_fixtures.h: a small source and sink filter on CBaseOutputPin and CBaseInputPin, with the
// types they offer and accept and a record of what reached them, for the pin and filter tests.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "baseclasses/base_filter.h"
#include "baseclasses/base_input_pin.h"
#include "baseclasses/base_output_pin.h"
#include "baseclasses/media_type.h"
#include "baseclasses/source_seeking.h"

namespace znsshot::test {

// A YUY2 video type whose format block is `tag` repeated; types with other tags differ.
CMediaType VideoType(BYTE tag, const GUID& subtype = MEDIASUBTYPE_YUY2);

// Types a pin offers (GetMediaType) and takes (CheckMediaType: an empty list takes any type).
struct TypeRules {
  std::vector<CMediaType> offered;
  std::vector<CMediaType> accepted;
  HRESULT Check(const CMediaType* type) const;
  HRESULT Get(int position, CMediaType* type) const;
};

class SourceFilter;

class SourcePin : public CBaseOutputPin, public CSourceSeeking {
 public:
  SourcePin(SourceFilter* filter, CCritSec* lock, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* type) override { return m_types.Check(type); }
  HRESULT GetMediaType(int position, CMediaType* type) override { return m_types.Get(position, type); }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  STDMETHODIMP Notify(IBaseFilter* sender, Quality q) override;

  // IMediaSeeking (CSourceSeeking) over a stream of m_duration that never plays: a seek only moves
  // the positions.
  REFERENCE_TIME StreamDuration() const override { return m_duration; }

  TypeRules m_types;                               // offers VideoType(1), takes any
  bool m_seekable = true;                          // answers IMediaSeeking
  ALLOCATOR_PROPERTIES m_buffers = {2, 64, 1, 0};  // what DecideBufferSize asks for
  ALLOCATOR_PROPERTIES m_requirements = {};        // what DecideBufferSize was handed
  std::vector<Quality> m_quality;
  LONGLONG m_duration = 50000000;
  using CBaseOutputPin::m_bTryMyTypesFirst;
};

class SourceFilter : public CBaseFilter {
 public:
  // With one reference for the caller.
  static SourceFilter* Create();
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
  SourcePin* Pin() { return m_pin.get(); }

 private:
  SourceFilter();
  CCritSec m_lock;
  std::unique_ptr<SourcePin> m_pin;
};

// One thing that reached the sink.
struct Arrival {
  enum class Kind { Sample, EndOfStream, BeginFlush, EndFlush, NewSegment } kind;
  HRESULT timeResult = S_OK;
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT mediaTimeResult = S_OK;
  LONGLONG mediaStart = 0, mediaStop = 0;
  bool sync = false, preroll = false, discontinuity = false;
  LONG length = 0;
  bool typed = false;  // a media type was attached
  CMediaType type;
  BYTE firstByte = 0;
};

class SinkFilter;

class SinkPin : public CBaseInputPin {
 public:
  SinkPin(SinkFilter* filter, CCritSec* lock, HRESULT* phr);
  ~SinkPin() override;

  HRESULT CheckMediaType(const CMediaType* type) override { return m_types.Check(type); }
  HRESULT GetMediaType(int position, CMediaType* type) override { return m_types.Get(position, type); }
  HRESULT CompleteConnect(IPin* receivePin) override;

  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT Inactive() override;

  std::vector<Arrival> Arrivals();
  size_t HeldCount();
  IMemAllocator* NotifiedAllocator() const { return m_pAllocator; }

  TypeRules m_types;
  bool m_ownAllocator = true;  // false: GetAllocator says VFW_E_NO_ALLOCATOR, like a renderer
  bool m_hasRequirements = false;
  ALLOCATOR_PROPERTIES m_requirements = {};
  bool m_holdSamples = false;  // keep samples until a flush or a stop, as a paused renderer does
  HRESULT m_completeResult = S_OK;

 private:
  void Record(Arrival arrival);
  void DropHeld();

  std::mutex m_recordLock;
  std::vector<Arrival> m_arrivals;
  std::vector<IMediaSample*> m_held;
};

class SinkFilter : public CBaseFilter {
 public:
  static SinkFilter* Create();
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
  SinkPin* Pin() { return m_pin.get(); }

 private:
  SinkFilter();
  CCritSec m_lock;
  std::unique_ptr<SinkPin> m_pin;
};

}  // namespace znsshot::test
