// graph_runner.cpp: filter membership, pin connections, state changes and completion of the small graph.
#include "host/graph/graph_runner.h"

#include "baseclasses/create_com_object.h"
#include "baseclasses/media_type.h"
#include "host/graph/filter_enumerator.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace znsshot::graph {
namespace {

// Run starts the stream a little after the call, so every filter is running when it begins.
constexpr REFERENCE_TIME kRunDelay = 20 * 10000;

// Each pin of filter, with one reference each.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter) {
  std::vector<ComPtr<IPin>> pins;
  ComPtr<IEnumPins> enumerator;
  if (FAILED(filter->EnumPins(enumerator.Out())) || !enumerator) return pins;
  // Anything but S_OK ends the walk, an error included, so the caller gets the pins read up to
  // then.
  IPin* pin = nullptr;
  while (enumerator->Next(1, &pin, nullptr) == S_OK) pins.emplace_back(pin);
  return pins;
}

PIN_DIRECTION DirectionOf(IPin* pin) {
  // A pin that does not tell its direction counts as an input, so DownstreamFirst does not follow
  // it.
  PIN_DIRECTION direction = PINDIR_INPUT;
  pin->QueryDirection(&direction);
  return direction;
}

ComPtr<IPin> PeerOf(IPin* pin) {
  ComPtr<IPin> peer;
  if (FAILED(pin->ConnectedTo(peer.Out()))) peer.Reset();
  return peer;
}

// The filter a pin belongs to, without keeping a reference: the graph holds one.
IBaseFilter* OwnerOf(IPin* pin) {
  PIN_INFO info = {};
  if (FAILED(pin->QueryPinInfo(&info)) || info.pFilter == nullptr) return nullptr;
  // QueryPinInfo hands over a reference with the filter, which would leak if it were not given
  // back here. The bare pointer is good only while something else holds the filter;
  // DownstreamFirst compares it with the members before using it.
  info.pFilter->Release();
  return info.pFilter;
}

bool IsRenderer(IBaseFilter* filter) {
  ComPtr<IAMFilterMiscFlags> flags;
  // A filter without this interface does not count as a renderer: WaitForCompletion expects no
  // completion from it, and SeekingPins passes it over.
  if (FAILED(filter->QueryInterface(IID_IAMFilterMiscFlags, flags.OutVoid()))) return false;
  return (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) != 0;
}

// Shares its signature with RunFilter so that ForEachFilter can take either; pausing has no use
// for the start time.
HRESULT PauseFilter(IBaseFilter* filter, REFERENCE_TIME) {
  return filter->Pause();
}
HRESULT RunFilter(IBaseFilter* filter, REFERENCE_TIME start) {
  return filter->Run(start);
}

}  // namespace

HRESULT GraphRunner::Create(GraphRunner** runner) {
  return CreateComObject(runner, [](HRESULT* result) { return new GraphRunner(result); });
}

GraphRunner::GraphRunner(HRESULT* result) : CUnknown(TEXT("GraphRunner"), nullptr) {
  *result = ReferenceClock::Create(m_clock.Out());
}

GraphRunner::~GraphRunner() {
  // Stopping comes first because DisconnectBoth refuses while the graph is not stopped.
  // RemoveFilter erases the member it finds, so the loop below comes to an end.
  Stop();
  while (!m_members.empty()) RemoveFilter(m_members.back().filter);
}

STDMETHODIMP GraphRunner::NonDelegatingQueryInterface(REFIID riid, void** object) {
  if (riid == IID_IFilterGraph) return GetInterface(static_cast<IFilterGraph*>(this), object);
  // Filters ask the graph they joined for this interface to report their events; without it no
  // EC_COMPLETE would reach Notify.
  if (riid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(riid, object);
}

STDMETHODIMP GraphRunner::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (filter == nullptr) return E_POINTER;
  if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
  for (const Member& member : m_members) {
    if (member.filter == filter) return E_INVALIDARG;
  }
  try {
    // The member is stored before the reference is taken, so running out of memory leaves nothing
    // to undo on the filter.
    m_members.push_back({filter, name != nullptr ? name : L""});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  filter->AddRef();
  HRESULT hr = filter->JoinFilterGraph(this, name);
  if (SUCCEEDED(hr)) hr = filter->SetSyncSource(m_clock.Get());
  if (FAILED(hr)) {
    // A refusal undoes the steps above, leaving the filter out of the graph and the list as it
    // was.
    filter->JoinFilterGraph(nullptr, nullptr);
    m_members.pop_back();
    filter->Release();
  }
  return hr;
}

STDMETHODIMP GraphRunner::RemoveFilter(IBaseFilter* filter) {
  auto found = std::find_if(m_members.begin(), m_members.end(),
                            [filter](const Member& member) { return member.filter == filter; });
  if (found == m_members.end()) return VFW_E_NOT_FOUND;
  // The connections go while the filter is still a member, and its peers are told too, so that
  // none keeps a connection to a filter that has left.
  for (auto& pin : PinsOf(filter)) DisconnectBoth(pin.Get());
  filter->JoinFilterGraph(nullptr, nullptr);
  filter->SetSyncSource(nullptr);
  m_members.erase(found);
  // The graph's own reference goes last, since it may be the one that keeps the filter alive
  // through the calls above.
  filter->Release();
  return S_OK;
}

STDMETHODIMP GraphRunner::EnumFilters(IEnumFilters** enumerator) {
  std::vector<IBaseFilter*> filters;
  try {
    // These pointers carry no references of their own; the enumerator takes one on each. Filters
    // added later do not show up in it.
    for (const Member& member : m_members) filters.push_back(member.filter);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return FilterEnumerator::Create(filters, 0, enumerator);
}

STDMETHODIMP GraphRunner::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  if (name == nullptr || filter == nullptr) return E_POINTER;
  *filter = nullptr;
  // Names need not be unique: AddFilter checks only the pointer, and the filter added first wins
  // here.
  for (const Member& member : m_members) {
    if (member.name == name) {
      *filter = member.filter;
      member.filter->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

STDMETHODIMP GraphRunner::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) {
  if (output == nullptr || input == nullptr) return E_POINTER;
  if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
  return output->Connect(input, type);
}

STDMETHODIMP GraphRunner::Reconnect(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  ComPtr<IPin> peer = PeerOf(pin);
  if (!peer) return VFW_E_NOT_CONNECTED;
  // The type is read before the pins part, because a disconnected pin has none to give.
  AM_MEDIA_TYPE connected = {};
  HRESULT hr = pin->ConnectionMediaType(&connected);
  if (FAILED(hr)) return hr;
  CMediaType type(connected);
  FreeMediaType(connected);
  // Either end of the connection may be passed in, but Connect is made on the output pin. The
  // reference in peer keeps the other end alive between the disconnects and the new connection.
  IPin* output = DirectionOf(pin) == PINDIR_OUTPUT ? pin : peer.Get();
  IPin* input = output == pin ? peer.Get() : pin;
  output->Disconnect();
  input->Disconnect();
  return output->Connect(input, &type);
}

STDMETHODIMP GraphRunner::Disconnect(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  // Only this end is disconnected; the peer needs a call of its own, which DisconnectBoth makes.
  return pin->Disconnect();
}

HRESULT GraphRunner::DisconnectBoth(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
  // The peer is looked up first, since the pin no longer knows it once disconnected. Both ends are
  // then told even if the first refuses, and the first failure is the one returned.
  ComPtr<IPin> peer = PeerOf(pin);
  if (!peer) return S_FALSE;
  HRESULT hr = peer->Disconnect();
  HRESULT pinResult = pin->Disconnect();
  return FAILED(hr) ? hr : pinResult;
}

STDMETHODIMP GraphRunner::SetDefaultSyncSource() {
  HRESULT result = S_OK;
  for (const Member& member : m_members) {
    HRESULT hr = member.filter->SetSyncSource(m_clock.Get());
    // A refusal does not keep the remaining filters from getting the clock; the last failure is
    // returned.
    if (FAILED(hr)) result = hr;
  }
  return result;
}

STDMETHODIMP GraphRunner::Notify(LONG eventCode, LONG_PTR param1, LONG_PTR param2) {
  std::lock_guard lock(m_eventLock);
  if (eventCode == EC_COMPLETE) {
    ++m_completions;
  } else if (eventCode == EC_ERRORABORT) {
    // An abort that carries a success code is stored as E_FAIL, because WaitForCompletion knows an
    // abort only by a failed m_abort.
    m_abort = FAILED(HRESULT(param1)) ? HRESULT(param1) : E_FAIL;
  }
  m_eventArrived.notify_all();
  return S_OK;
}

// Lists the members so that each comes after those it feeds: a source, a transform and a renderer
// in a row give renderer, transform, source. State changes go in this order so that a filter is
// ready before samples reach it, and on a stop a renderer lets go of a waiting streaming thread
// before the source has to end it.
std::vector<IBaseFilter*> GraphRunner::DownstreamFirst() {
  std::vector<IBaseFilter*> order;
  std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* filter) {
    // A filter reached by two paths, or already visited from another member, is listed once.
    if (std::find(order.begin(), order.end(), filter) != order.end()) return;
    for (auto& pin : PinsOf(filter)) {
      if (DirectionOf(pin.Get()) != PINDIR_OUTPUT) continue;
      ComPtr<IPin> peer = PeerOf(pin.Get());
      IBaseFilter* next = peer ? OwnerOf(peer.Get()) : nullptr;
      // A peer outside the graph is not followed. A null next matches no member, as AddFilter
      // takes no null filter.
      bool member = std::any_of(m_members.begin(), m_members.end(),
                                [next](const Member& m) { return m.filter == next; });
      if (member) visit(next);
    }
    order.push_back(filter);
  };
  for (const Member& member : m_members) visit(member.filter);
  return order;
}

std::vector<IBaseFilter*> GraphRunner::Renderers() {
  std::vector<IBaseFilter*> renderers;
  for (const Member& member : m_members) {
    if (IsRenderer(member.filter)) renderers.push_back(member.filter);
  }
  return renderers;
}

HRESULT GraphRunner::ForEachFilter(HRESULT (*change)(IBaseFilter*, REFERENCE_TIME), REFERENCE_TIME start) {
  HRESULT result = S_OK;
  for (IBaseFilter* filter : DownstreamFirst()) {
    HRESULT hr = change(filter, start);
    if (FAILED(hr)) {
      // No filter stays paused or running past a refusal: a graph half started cannot stop,
      // disconnect or let its filters go.
      StopEveryFilter();
      return hr;
    }
    // A success such as S_FALSE, which a renderer gives from Pause while it waits for its first
    // sample, is passed on to tell the caller that the change is still under way.
    if (hr != S_OK) result = hr;
  }
  return result;
}

HRESULT GraphRunner::StopEveryFilter() {
  HRESULT result = S_OK;
  for (IBaseFilter* filter : DownstreamFirst()) {
    HRESULT hr = filter->Stop();
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  // The graph counts as stopped even when a filter refused, so that filters can still be
  // disconnected and removed; the first failure is returned.
  m_state = State_Stopped;
  return result;
}

// Forgets completions and aborts of an earlier run or position, which would otherwise end the next
// WaitForCompletion at once.
void GraphRunner::ResetCompletion() {
  std::lock_guard lock(m_eventLock);
  m_completions = 0;
  m_abort = S_OK;
}

HRESULT GraphRunner::Pause() {
  if (m_state == State_Stopped) {
    ResetCompletion();
    m_pausedAt = 0;
  } else if (m_state == State_Running) {
    REFERENCE_TIME now = 0;
    m_clock->GetTime(&now);
    // The stream time reached so far. Within the first 20 ms after Run, m_start still lies ahead
    // of the clock and the difference is negative, so it is held at zero. Pausing a paused graph
    // leaves the value alone.
    m_pausedAt = std::max<REFERENCE_TIME>(0, now - m_start);
  }
  HRESULT hr = ForEachFilter(PauseFilter, 0);
  if (FAILED(hr)) return hr;
  m_state = State_Paused;
  return hr;
}

HRESULT GraphRunner::Run() {
  if (m_state == State_Running) return S_OK;
  if (m_state == State_Stopped) {
    // Filters go from stopped to running by way of paused, which also clears old events and sets
    // m_pausedAt to zero.
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  REFERENCE_TIME now = 0;
  // With m_pausedAt at 5000000 and the clock at 9000000, m_start becomes 9000000 + 200000 -
  // 5000000 = 4200000. When the clock reaches 9200000, stream time is 5000000 again, just where it
  // paused.
  m_clock->GetTime(&now);
  // Stream time goes on from where the pause held it.
  m_start = now + kRunDelay - m_pausedAt;
  HRESULT hr = ForEachFilter(RunFilter, m_start);
  if (FAILED(hr)) return hr;
  m_state = State_Running;
  return hr;
}

HRESULT GraphRunner::Stop() {
  if (m_state == State_Running) Pause();
  // Every filter hears it, also when the graph already counts as stopped and when one refuses.
  return StopEveryFilter();
}

HRESULT GraphRunner::GetState(DWORD timeoutMs, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_state;
  // One deadline serves all the filters: of 1000 ms, if the first takes 300, the next may wait
  // about 700. Past the deadline each is still asked, with a wait of zero.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  HRESULT result = S_OK;
  for (IBaseFilter* filter : DownstreamFirst()) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    FILTER_STATE filterState = State_Stopped;
    HRESULT hr = filter->GetState(DWORD(std::max<LONGLONG>(0, left.count())), &filterState);
    if (FAILED(hr)) return hr;
    if (hr != S_OK) result = hr;
  }
  return result;
}

HRESULT GraphRunner::WaitForCompletion(DWORD timeoutMs) {
  // Counted before the lock is taken, so that no filter is called while Notify could be waiting
  // for the same lock.
  const LONG renderers = LONG(Renderers().size());
  std::unique_lock lock(m_eventLock);
  bool done = m_eventArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    // Each renderer reports its own end, so with two of them one completion is not enough. Without
    // renderers only an abort ends the wait early. Events that came before this call count too.
    return FAILED(m_abort) || (renderers > 0 && m_completions >= renderers);
  });
  if (!done) return VFW_E_TIMEOUT;
  return FAILED(m_abort) ? m_abort : S_OK;
}

std::vector<ComPtr<IMediaSeeking>> GraphRunner::SeekingPins() {
  std::vector<ComPtr<IMediaSeeking>> seeking;
  for (IBaseFilter* renderer : Renderers()) {
    for (auto& pin : PinsOf(renderer)) {
      if (DirectionOf(pin.Get()) != PINDIR_INPUT) continue;
      // Seeking is asked of the output pin that feeds the renderer, from where a seek travels
      // upstream towards the source.
      ComPtr<IPin> peer = PeerOf(pin.Get());
      ComPtr<IMediaSeeking> pinSeeking;
      if (peer && SUCCEEDED(peer->QueryInterface(IID_IMediaSeeking, pinSeeking.OutVoid()))) {
        seeking.push_back(std::move(pinSeeking));
      }
    }
  }
  return seeking;
}

HRESULT GraphRunner::GetDuration(LONGLONG* duration) {
  if (duration == nullptr) return E_POINTER;
  // Stays the result when no pin gives a duration; otherwise the longest counts, so streams of 10
  // and 12 seconds give 12.
  HRESULT result = E_NOTIMPL;
  *duration = 0;
  for (const ComPtr<IMediaSeeking>& seeking : SeekingPins()) {
    LONGLONG one = 0;
    if (SUCCEEDED(seeking->GetDuration(&one))) {
      *duration = std::max(*duration, one);
      result = S_OK;
    }
  }
  return result;
}

HRESULT GraphRunner::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  HRESULT result = E_NOTIMPL;
  // Cleared before the seek, not after, so that a completion caused by the new position is not
  // lost.
  ResetCompletion();
  for (const ComPtr<IMediaSeeking>& seeking : SeekingPins()) {
    HRESULT hr = seeking->SetPositions(current, currentFlags, stop, stopFlags);
    // Pins before the one that failed keep their new position.
    if (FAILED(hr)) return hr;
    result = hr;
  }
  // After a seek while paused, stream time begins again at zero on the next run.
  if (SUCCEEDED(result)) m_pausedAt = 0;
  return result;
}

}  // namespace znsshot::graph
