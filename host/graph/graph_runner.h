// graph_runner.h: a small filter graph: holds filters, connects pins, changes state downstream first, waits
// for completion.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "baseclasses/unknown.h"
#include "host/graph/reference_clock.h"
#include "platform/com_ptr.h"
#include "platform/dshow.h"

namespace znsshot::graph {

// Filters join it as their graph (IFilterGraph) and report events to it (IMediaEventSink); a
// renderer is a filter that says so through IAMFilterMiscFlags. It gives every filter its own
// reference clock. Calls that change state are for one controlling thread.
class GraphRunner : public CUnknown, public IFilterGraph, public IMediaEventSink {
 public:
  // The new graph holds one reference for the caller.
  static HRESULT Create(GraphRunner** runner);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** object) override;

  // IFilterGraph
  STDMETHODIMP AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  STDMETHODIMP RemoveFilter(IBaseFilter* filter) override;
  // The filters in the order they were added.
  STDMETHODIMP EnumFilters(IEnumFilters** enumerator) override;
  STDMETHODIMP FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  STDMETHODIMP ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
  // Connects the pin again, to the same peer with the same type.
  STDMETHODIMP Reconnect(IPin* pin) override;
  STDMETHODIMP Disconnect(IPin* pin) override;
  STDMETHODIMP SetDefaultSyncSource() override;

  // IMediaEventSink: EC_COMPLETE from each renderer, EC_ERRORABORT from anyone.
  STDMETHODIMP Notify(LONG eventCode, LONG_PTR param1, LONG_PTR param2) override;

  // Both ends of output -> input, through IPin::Connect (the output pin drives the protocol).
  HRESULT Connect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type = nullptr) {
    return ConnectDirect(output, input, type);
  }
  // Disconnects pin and its peer.
  HRESULT DisconnectBoth(IPin* pin);

  // State changes go to every filter, downstream first. From stopped, Run pauses first; Stop
  // pauses a running graph first. S_FALSE from Pause: a filter is still getting ready (GetState).
  // When a filter refuses Pause or Run, every filter is stopped and the graph is stopped.
  HRESULT Pause();
  HRESULT Run();
  HRESULT Stop();
  // The graph's state: intermediate (VFW_S_STATE_INTERMEDIATE) while a filter still is.
  HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state);
  // S_OK once every renderer sent EC_COMPLETE since the last start or seek; the HRESULT of an
  // EC_ERRORABORT; VFW_E_TIMEOUT when timeoutMs passes first.
  HRESULT WaitForCompletion(DWORD timeoutMs);

  // Seeking, carried upstream from each renderer through the output pin connected to it.
  HRESULT GetDuration(LONGLONG* duration);
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags);

  IReferenceClock* Clock() { return m_clock.Get(); }

 private:
  GraphRunner(HRESULT* result);
  ~GraphRunner() override;

  struct Member {
    IBaseFilter* filter;  // one reference held
    std::wstring name;
  };

  // Filters ordered so that every filter comes before those upstream of it.
  std::vector<IBaseFilter*> DownstreamFirst();
  std::vector<IBaseFilter*> Renderers();
  // A change that a filter refuses stops every filter again and gives the refusal.
  HRESULT ForEachFilter(HRESULT (*change)(IBaseFilter*, REFERENCE_TIME), REFERENCE_TIME start);
  // The first failure; every filter is told all the same.
  HRESULT StopEveryFilter();
  void ResetCompletion();
  // The output pins connected to each renderer's input pins: where seeks go.
  std::vector<ComPtr<IMediaSeeking>> SeekingPins();

  ComPtr<ReferenceClock> m_clock;
  std::vector<Member> m_members;
  FILTER_STATE m_state = State_Stopped;
  REFERENCE_TIME m_start = 0;     // clock time of stream time 0 while running
  REFERENCE_TIME m_pausedAt = 0;  // stream time reached when a run was paused

  std::mutex m_eventLock;
  std::condition_variable m_eventArrived;
  LONG m_completions = 0;
  HRESULT m_abort = S_OK;
};

}  // namespace znsshot::graph
