// reference_clock.h: a reference clock on the system's monotonic time, with one-shot and periodic advises.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "baseclasses/unknown.h"
#include "platform/dshow.h"

namespace znsshot::graph {

// Times are 100 ns units of std::chrono::steady_clock, never going back. Advises are signalled by
// a thread of the clock's own, started with the first advise.
class ReferenceClock : public CUnknown, public IReferenceClock {
 public:
  // The new clock holds one reference for the caller.
  static HRESULT Create(ReferenceClock** clock);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** object) override;

  STDMETHODIMP GetTime(REFERENCE_TIME* time) override;
  // Sets hEvent (an event handle) once baseTime + streamTime is reached.
  STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                          DWORD_PTR* cookie) override;
  // Releases hSemaphore (a semaphore handle) at startTime and every periodTime after it. E_NOTIMPL
  // on POSIX, whose platform layer has no semaphores.
  STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                              DWORD_PTR* cookie) override;
  STDMETHODIMP Unadvise(DWORD_PTR cookie) override;

 private:
  ReferenceClock();
  ~ReferenceClock() override;

  struct Advise {
    REFERENCE_TIME due = 0;
    REFERENCE_TIME period = 0;  // 0: one shot
    HANDLE handle = nullptr;
  };

  REFERENCE_TIME Now() const;
  HRESULT Add(Advise advise, DWORD_PTR* cookie);
  void Signal();

  const std::chrono::steady_clock::time_point m_origin;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<DWORD_PTR, Advise> m_advises;
  DWORD_PTR m_nextCookie = 1;
  bool m_quit = false;
  std::thread m_signaller;
};

}  // namespace znsshot::graph
