// source_and_sink.h: a test source and a test sink on CBaseOutputPin and CBaseInputPin: the types
// they offer and take, the source's buffers, seeking and pushes of chosen samples, and the sink's
// record of all that reached it.
#pragma once

#include <atomic>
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
  // Offers and takes `type` alone.
  static TypeRules Only(const CMediaType& type) { return {{type}, {type}}; }
  HRESULT Check(const CMediaType* type) const;
  HRESULT Get(int position, CMediaType* type) const;
};

// What a pushed sample carries besides its bytes.
struct SampleOptions {
  bool timed = true;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  const AM_MEDIA_TYPE* attached = nullptr;
  LONG length = -1;  // -1: the bytes' size
};

class TestSource;

class TestSourcePin : public CBaseOutputPin, public CSourceSeeking {
 public:
  TestSourcePin(TestSource* filter, CCritSec* lock, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* type) override { return m_types.Check(type); }
  HRESULT GetMediaType(int position, CMediaType* type) override { return m_types.Get(position, type); }
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  STDMETHODIMP Notify(IBaseFilter* sender, Quality q) override;

  // IMediaSeeking (CSourceSeeking) over a stream of m_duration that never plays: a seek only moves
  // the positions.
  REFERENCE_TIME StreamDuration() const override { return m_duration; }

  TypeRules m_types;                              // offers VideoType(1), takes any
  bool m_seekable = true;                         // answers IMediaSeeking
  ALLOCATOR_PROPERTIES m_buffers = {2, 0, 1, 0};  // what DecideBufferSize asks for; a size of 0: the
                                                  // connection's sample size
  ALLOCATOR_PROPERTIES m_requirements = {};       // what DecideBufferSize was handed
  std::vector<Quality> m_quality;
  LONGLONG m_duration = 50000000;
  using CBaseOutputPin::m_bTryMyTypesFirst;
};

class TestSource : public CBaseFilter {
 public:
  // With one reference for the caller.
  static TestSource* Create();
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
  TestSourcePin* Pin() { return m_pin.get(); }

  // One sample through the output pin's allocator to the connected pin, marked a sync point; the
  // result of Deliver.
  HRESULT Push(const std::vector<BYTE>& bytes, const SampleOptions& options);
  HRESULT Push(const std::vector<BYTE>& bytes, REFERENCE_TIME start, REFERENCE_TIME stop) {
    return Push(bytes, SampleOptions{true, start, stop});
  }

 private:
  TestSource();
  CCritSec m_lock;
  std::unique_ptr<TestSourcePin> m_pin;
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
  std::vector<BYTE> bytes;  // the sample's GetActualDataLength bytes
  bool typed = false;       // a media type was attached
  CMediaType type;
};

class TestSink;

class TestSinkPin : public CBaseInputPin {
 public:
  TestSinkPin(TestSink* filter, CCritSec* lock, HRESULT* phr);
  ~TestSinkPin() override;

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
  std::vector<Arrival> Samples();  // the arrivals of Kind::Sample
  LONG SampleCount() const { return m_sampleCount; }
  size_t HeldCount();
  IMemAllocator* NotifiedAllocator() const { return m_pAllocator; }

  TypeRules m_types;
  bool m_recordSamples = true;  // false: samples are counted, not recorded (nothing allocated)
  bool m_ownAllocator = true;   // false: GetAllocator says VFW_E_NO_ALLOCATOR, like a renderer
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
  std::atomic<LONG> m_sampleCount{0};
};

class TestSink : public CBaseFilter {
 public:
  static TestSink* Create();
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
  TestSinkPin* Pin() { return m_pin.get(); }

 private:
  TestSink();
  CCritSec m_lock;
  std::unique_ptr<TestSinkPin> m_pin;
};

}  // namespace znsshot::test
