// null_renderer.cpp: the null renderer's records, its pause hold and its end-of-stream signalling.
#include "host/graph/null_renderer.h"

#include "baseclasses/create_com_object.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace znsshot::graph {
namespace {

// {6C1F5E0A-2B47-4E0B-9D3A-5A1C7E40B102}
constexpr CLSID kNullRendererClassId = {
    0x6c1f5e0a, 0x2b47, 0x4e0b, {0x9d, 0x3a, 0x5a, 0x1c, 0x7e, 0x40, 0xb1, 0x02}};

// The major type must always be equal; GUID_NULL as subtype or format type, or an empty format
// block, accepts anything there. Lengths are compared before the bytes, so memcmp stays inside
// both blocks.
bool Matches(const CMediaType& accepted, const CMediaType& offered) {
  if (*accepted.Type() != *offered.Type()) return false;
  if (*accepted.Subtype() != GUID_NULL && *accepted.Subtype() != *offered.Subtype()) return false;
  if (*accepted.FormatType() != GUID_NULL && *accepted.FormatType() != *offered.FormatType()) return false;
  if (accepted.FormatLength() == 0) return true;
  return accepted.FormatLength() == offered.FormatLength() &&
         std::memcmp(accepted.Format(), offered.Format(), accepted.FormatLength()) == 0;
}

}  // namespace

HRESULT NullRenderer::Create(Options options, NullRenderer** renderer) {
  return CreateComObject(
      renderer, [&options](HRESULT* result) { return new NullRenderer(std::move(options), result); });
}

NullRenderer::NullRenderer(Options options, HRESULT* result)
    : CBaseFilter(TEXT("NullRenderer"), nullptr, &m_filterLock, kNullRendererClassId),
      m_options(std::move(options)) {
  m_pin.reset(new (std::nothrow) NullRendererPin(this, &m_filterLock, result));
  // The seeking helper forwards through the pin, so without a pin there is nothing to build it on.
  if (!m_pin) {
    *result = E_OUTOFMEMORY;
    return;
  }
  // Aggregated in the filter: seeking calls on it count as references to the filter.
  m_seeking.reset(new (std::nothrow)
                      CSeekingPassThru(TEXT("NullRendererSeeking"), GetOwner(), result, m_pin.get()));
  if (!m_seeking) *result = E_OUTOFMEMORY;
}

// Members go in reverse order of declaration, so m_seeking is destroyed before the pin it points
// to.
NullRenderer::~NullRenderer() = default;

STDMETHODIMP NullRenderer::NonDelegatingQueryInterface(REFIID riid, void** object) {
  if (riid == IID_IAMFilterMiscFlags) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), object);
  // The non-delegating call is needed: a plain QueryInterface on the aggregated helper would go to
  // its owner, this filter, and come back here without end.
  if (riid == IID_IMediaSeeking) return m_seeking->NonDelegatingQueryInterface(riid, object);
  return CBaseFilter::NonDelegatingQueryInterface(riid, object);
}

STDMETHODIMP_(ULONG) NullRenderer::GetMiscFlags() {
  // GraphRunner reads this flag to decide whose EC_COMPLETE to wait for and where to send seeks.
  return AM_FILTER_MISC_FLAGS_IS_RENDERER;
}

int NullRenderer::GetPinCount() {
  return m_pin ? 1 : 0;
}

CBasePin* NullRenderer::GetPin(int index) {
  return index == 0 ? m_pin.get() : nullptr;
}

STDMETHODIMP NullRenderer::Stop() {
  {
    // A sample held for the pause goes first, so the base stops a pin with no Receive inside.
    std::lock_guard lock(m_lock);
    m_state = State_Stopped;
    m_changed.notify_all();
  }
  // m_lock is free again here, because the woken OnSample has to retake it before it can return.
  return CBaseFilter::Stop();
}

STDMETHODIMP NullRenderer::Pause() {
  CAutoLock filter(&m_filterLock);
  {
    std::lock_guard lock(m_lock);
    // Pausing from running keeps these flags, so a renderer that already had a sample is ready at
    // once and an end already reported is not sent twice.
    if (m_state == State_Stopped) {
      m_prerolled = false;
      m_endOfStream = false;
      m_completeSent = false;
    }
    // Set before the base pauses, so a sample that arrives as soon as the pin is active is held.
    m_state = State_Paused;
  }
  HRESULT hr = CBaseFilter::Pause();
  if (FAILED(hr)) return hr;
  std::lock_guard lock(m_lock);
  // Unconnected, there is nothing to wait for.
  return m_prerolled || !m_pin->IsConnected() ? S_OK : S_FALSE;
}

STDMETHODIMP NullRenderer::Run(REFERENCE_TIME start) {
  // The base runs first, so the held sample is let go only when the filter is really running.
  HRESULT hr = CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  bool complete = false;
  {
    std::lock_guard lock(m_lock);
    m_state = State_Running;
    // An end of stream that arrived while paused is reported now.
    complete = m_endOfStream && !m_completeSent;
    // Claimed under the lock, so either this or OnEndOfStream sends the event, not both. An end
    // that came during the pause is sent by the first Run; a later pause and run finds the flag
    // set and sends nothing.
    m_completeSent = m_completeSent || complete;
    m_changed.notify_all();
  }
  if (complete) SendComplete();
  return hr;
}

STDMETHODIMP NullRenderer::GetState(DWORD timeoutMs, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  HRESULT hr = CBaseFilter::GetState(timeoutMs, state);
  if (FAILED(hr) || *state != State_Paused || !m_pin->IsConnected()) return hr;
  // A change of state ends the wait too. With a timeout of 0 the condition is just tested. The
  // intermediate code is a success code, which GraphRunner::GetState passes on.
  bool ready = WaitFor(timeoutMs, [this] { return m_prerolled || m_state != State_Paused; });
  return ready ? hr : VFW_S_STATE_INTERMEDIATE;
}

std::vector<StreamRecord> NullRenderer::Records() const {
  std::lock_guard lock(m_lock);
  // A copy, so the caller can read it while samples keep arriving.
  return m_records;
}

LONG NullRenderer::SampleCount() const {
  std::lock_guard lock(m_lock);
  return m_sampleCount;
}

void NullRenderer::ClearRecords() {
  std::lock_guard lock(m_lock);
  // The end-of-stream flag stays: WaitForEndOfStream still succeeds after this, while
  // WaitForRecord needs a new record.
  m_records.clear();
  m_sampleCount = 0;
}

bool NullRenderer::WaitForEndOfStream(DWORD timeoutMs) {
  return WaitFor(timeoutMs, [this] { return m_endOfStream; });
}

bool NullRenderer::WaitForSamples(LONG count, DWORD timeoutMs) {
  return WaitFor(timeoutMs, [this, count] { return m_sampleCount >= count; });
}

// With recordSamples off no Sample record is ever stored, so waiting for that kind runs into the
// timeout; WaitForSamples works either way.
bool NullRenderer::WaitForRecord(StreamRecord::Kind kind, DWORD timeoutMs) {
  return WaitFor(timeoutMs, [this, kind] {
    return std::any_of(m_records.begin(), m_records.end(),
                       [kind](const StreamRecord& r) { return r.kind == kind; });
  });
}

// done runs with m_lock held and must not lock it again. It is tested before the first wait, so
// what has already happened counts.
template <typename Done>
bool NullRenderer::WaitFor(DWORD timeoutMs, Done done) {
  std::unique_lock lock(m_lock);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

HRESULT NullRenderer::CheckMediaType(const CMediaType* type) const {
  if (type == nullptr) return E_POINTER;
  if (!m_options.accepted) return S_OK;
  return Matches(*m_options.accepted, *type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT NullRenderer::OnSample(IMediaSample* sample) {
  StreamRecord record;
  // Described before locking, since this calls into the sample.
  if (m_options.recordSamples) record = Describe(sample);
  std::unique_lock lock(m_lock);
  if (m_flushing) return S_FALSE;
  // Counted before the hold, so WaitForSamples and GetState see the first sample while the graph
  // is still paused.
  ++m_sampleCount;
  if (m_options.recordSamples) m_records.push_back(std::move(record));
  m_prerolled = true;
  m_changed.notify_all();
  // Hold the stream while paused, as a renderer that shows its first frame would.
  m_changed.wait(lock, [this] { return m_state != State_Paused || m_flushing; });
  // A flush cannot end before the held sample wakes: the pin's EndFlush needs the receive lock,
  // which Receive keeps until this returns. A sample let go by a flush gives S_OK, one let go by
  // Stop an error.
  return m_state == State_Stopped ? VFW_E_WRONG_STATE : S_OK;
}

StreamRecord NullRenderer::Describe(IMediaSample* sample) const {
  StreamRecord record;
  record.kind = StreamRecord::Kind::Sample;
  HRESULT hr = sample->GetTime(&record.start, &record.stop);
  record.hasTime = SUCCEEDED(hr);
  record.hasStopTime = hr == S_OK;  // VFW_S_NO_STOP_TIME: a start alone
  record.hasMediaTime = sample->GetMediaTime(&record.mediaStart, &record.mediaStop) == S_OK;
  record.syncPoint = sample->IsSyncPoint() == S_OK;
  record.discontinuity = sample->IsDiscontinuity() == S_OK;
  record.preroll = sample->IsPreroll() == S_OK;
  record.length = sample->GetActualDataLength();
  AM_MEDIA_TYPE* type = nullptr;
  // S_OK means a type is attached. The sample hands out an allocated copy, so it is copied into
  // the record and then deleted.
  if (sample->GetMediaType(&type) == S_OK && type != nullptr) {
    record.attachedType.emplace(*type);
    DeleteMediaType(type);
  }
  BYTE* data = nullptr;
  // The length is checked to be positive before the cast to size_t. With firstBytes at 16, a
  // sample of 1000 bytes keeps 16 and one of 5 keeps 5.
  if (SUCCEEDED(sample->GetPointer(&data)) && data != nullptr && record.length > 0) {
    size_t count = std::min(m_options.firstBytes, size_t(record.length));
    record.firstBytes.assign(data, data + count);
  }
  return record;
}

// For events that change no flag. The others add their record under the same lock as their flags,
// so a waiter sees both together.
void NullRenderer::Append(StreamRecord record) {
  std::lock_guard lock(m_lock);
  m_records.push_back(std::move(record));
  m_changed.notify_all();
}

void NullRenderer::OnEndOfStream() {
  bool complete = false;
  {
    std::lock_guard lock(m_lock);
    StreamRecord record;
    record.kind = StreamRecord::Kind::EndOfStream;
    m_records.push_back(std::move(record));
    m_endOfStream = true;
    // Without this, a stream that ends before its first sample would leave the pause intermediate.
    m_prerolled = true;
    complete = m_state == State_Running && !m_completeSent;
    m_completeSent = m_completeSent || complete;
    m_changed.notify_all();
  }
  if (complete) SendComplete();
}

void NullRenderer::OnBeginFlush() {
  std::lock_guard lock(m_lock);
  StreamRecord record;
  record.kind = StreamRecord::Kind::BeginFlush;
  m_records.push_back(std::move(record));
  m_flushing = true;
  // What was flushed never completes: the stream after the flush ends on its own.
  m_endOfStream = false;
  m_completeSent = false;
  // A paused graph that seeks is not ready again until a sample from the new position, or its end,
  // arrives.
  m_prerolled = false;
  m_changed.notify_all();
}

void NullRenderer::OnEndFlush() {
  std::lock_guard lock(m_lock);
  StreamRecord record;
  record.kind = StreamRecord::Kind::EndFlush;
  m_records.push_back(std::move(record));
  m_flushing = false;
  m_changed.notify_all();
}

void NullRenderer::OnNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  StreamRecord record;
  record.kind = StreamRecord::Kind::NewSegment;
  record.segmentStart = start;
  record.segmentStop = stop;
  record.rate = rate;
  Append(std::move(record));
}

// Call without m_lock, as this goes out to the graph. The cast to IBaseFilter comes first because
// a class with several bases has several addresses, and the event must carry that interface's own.
void NullRenderer::SendComplete() {
  NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
}

}  // namespace znsshot::graph
