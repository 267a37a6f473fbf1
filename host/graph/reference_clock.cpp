// reference_clock.cpp: the monotonic reference clock and its advise thread.
#include "host/graph/reference_clock.h"

#include <algorithm>

#include "baseclasses/create_com_object.h"

namespace znsshot::graph {
namespace {

using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>;  // 100 ns

}  // namespace

HRESULT ReferenceClock::Create(ReferenceClock** clock) {
  return CreateComObject(clock, [](HRESULT*) { return new ReferenceClock(); });
}

ReferenceClock::ReferenceClock()
    : CUnknown(TEXT("ReferenceClock"), nullptr), m_origin(std::chrono::steady_clock::now()) {}

// The flag is set under the lock, so the signalling thread either sees it before it waits or is
// woken by the notify. The inner scope gives the lock up before the join, because the thread has
// to take it again to leave its wait. A clock that never had an advise has no thread to join.
ReferenceClock::~ReferenceClock() {
  {
    std::lock_guard lock(m_lock);
    m_quit = true;
    m_changed.notify_all();
  }
  if (m_signaller.joinable()) m_signaller.join();
}

STDMETHODIMP ReferenceClock::NonDelegatingQueryInterface(REFIID riid, void** object) {
  if (riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(riid, object);
}

REFERENCE_TIME ReferenceClock::Now() const {
  // Starting above zero keeps a time of 0 meaning "never" for callers that use it so.
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now() - m_origin).count() + 10000000;
}

STDMETHODIMP ReferenceClock::GetTime(REFERENCE_TIME* time) {
  if (time == nullptr) return E_POINTER;
  *time = Now();
  return S_OK;
}

STDMETHODIMP ReferenceClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                        DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  if (hEvent == 0) return E_INVALIDARG;
  // A sum that is already past is accepted; the thread signals it on its next pass.
  if (baseTime + streamTime <= 0) return E_INVALIDARG;
  return Add({baseTime + streamTime, 0, reinterpret_cast<HANDLE>(hEvent)}, cookie);
}

STDMETHODIMP ReferenceClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime,
                                            HSEMAPHORE hSemaphore, DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  if (hSemaphore == 0 || startTime < 0 || periodTime <= 0) return E_INVALIDARG;
#ifndef _WIN32
  // The POSIX platform layer has no semaphores, so no caller there can hold one to pass in.
  *cookie = 0;
  return E_NOTIMPL;
#endif
  return Add({startTime, periodTime, reinterpret_cast<HANDLE>(hSemaphore)}, cookie);
}

HRESULT ReferenceClock::Add(Advise advise, DWORD_PTR* cookie) {
  try {
    std::lock_guard lock(m_lock);
    // A thread started here blocks on m_lock until the advise is in the map. A failed thread start
    // or map insertion throws and becomes E_OUTOFMEMORY with cookie 0, which no real advise gets
    // since they count from 1.
    if (!m_signaller.joinable()) m_signaller = std::thread(&ReferenceClock::Signal, this);
    *cookie = m_nextCookie++;
    m_advises.emplace(*cookie, advise);
    // The new advise may be due before the one the thread is sleeping for, so it has to choose
    // again.
    m_changed.notify_all();
  } catch (const std::exception&) {
    *cookie = 0;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

STDMETHODIMP ReferenceClock::Unadvise(DWORD_PTR cookie) {
  std::lock_guard lock(m_lock);
  // A one-shot that has fired is already gone and gives S_FALSE. Signalling happens under the same
  // lock, so the handle is not signalled after this returns. The thread is not woken; at the old
  // time it just looks again.
  return m_advises.erase(cookie) == 1 ? S_OK : S_FALSE;
}

void ReferenceClock::Signal() {
  std::unique_lock lock(m_lock);
  while (!m_quit) {
    if (m_advises.empty()) {
      m_changed.wait(lock);
      continue;
    }
    // The map is ordered by cookie, not by time, hence the search.
    auto next = std::min_element(m_advises.begin(), m_advises.end(),
                                 [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    REFERENCE_TIME now = Now();
    if (next->second.due > now) {
      m_changed.wait_for(lock, Ticks(next->second.due - now));
      continue;
    }
    Advise& advise = next->second;
    if (advise.period == 0) {
      SetEvent(advise.handle);
      m_advises.erase(next);
    } else {
#ifdef _WIN32
      ReleaseSemaphore(advise.handle, 1, nullptr);
#endif
      // Counting from the due time rather than from now keeps lateness from adding up. Due at
      // 30,000,000 with period 10,000,000 and seen at 45,000,000, it is released twice in
      // successive passes and then waits for 50,000,000.
      advise.due += advise.period;
    }
  }
}

}  // namespace znsshot::graph
