// null_renderer.h: a renderer that shows nothing: it records or counts what reaches it and signals the end of
// stream.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "baseclasses/base_filter.h"
#include "baseclasses/seeking_pass_through.h"
#include "host/graph/null_renderer_pin.h"
#include "host/graph/stream_record.h"

namespace znsshot::graph {

// Like any renderer, it holds the first sample that arrives while paused until the graph runs,
// stops or flushes, and reports the pause complete (GetState) only once it has one. At the end of
// stream it signals its own event and, when running inside a graph, sends EC_COMPLETE to it.
// IMediaSeeking on the filter passes upstream, so that a graph that seeks through its renderers
// reaches the source.
class NullRenderer : public CBaseFilter, public IAMFilterMiscFlags {
 public:
  struct Options {
    // Connections are accepted only with a type matching this one: its major type, and its
    // subtype, format type and format block where they are given. Empty: any type.
    std::optional<CMediaType> accepted;
    bool recordSamples = false;  // true: a record of each sample too, not only its count
    size_t firstBytes = 16;     // bytes of each sample kept in its record
  };

  // The new filter holds one reference for the caller.
  static HRESULT Create(Options options, NullRenderer** renderer);
  static HRESULT Create(NullRenderer** renderer) { return Create(Options{}, renderer); }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) GetMiscFlags() override;

  int GetPinCount() override;
  CBasePin* GetPin(int index) override;
  NullRendererPin* InputPin() { return m_pin.get(); }

  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;

  // What arrived so far, oldest first.
  std::vector<StreamRecord> Records() const;
  LONG SampleCount() const;
  void ClearRecords();
  // True once end of stream arrived (since the last start from stopped or flush), false on timeout.
  bool WaitForEndOfStream(DWORD timeoutMs);
  // True once SampleCount() reaches count.
  bool WaitForSamples(LONG count, DWORD timeoutMs);
  // True once a record of this kind is among Records().
  bool WaitForRecord(StreamRecord::Kind kind, DWORD timeoutMs);

  // From the input pin, after its own checks.
  HRESULT CheckMediaType(const CMediaType* type) const;
  HRESULT OnSample(IMediaSample* sample);
  void OnEndOfStream();
  void OnBeginFlush();
  void OnEndFlush();
  void OnNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

 private:
  NullRenderer(Options options, HRESULT* result);
  ~NullRenderer() override;

  StreamRecord Describe(IMediaSample* sample) const;
  void Append(StreamRecord record);
  void SendComplete();
  template <typename Done>
  bool WaitFor(DWORD timeoutMs, Done done);

  const Options m_options;
  CCritSec m_filterLock;
  std::unique_ptr<NullRendererPin> m_pin;
  std::unique_ptr<CSeekingPassThru> m_seeking;

  // Guards everything below; taken after the filter lock, never held while calling out.
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  FILTER_STATE m_state = State_Stopped;
  bool m_flushing = false;
  bool m_prerolled = false;  // a sample (or the end) arrived since the pause began
  bool m_endOfStream = false;
  bool m_completeSent = false;
  LONG m_sampleCount = 0;
  std::vector<StreamRecord> m_records;
};

}  // namespace znsshot::graph
