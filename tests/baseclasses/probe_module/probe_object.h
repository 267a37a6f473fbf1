// probe_object.h: the probe module's plain object, which allows aggregation.
#pragma once

#include "baseclasses/unknown.h"
#include "event_log.h"
#include "probe.h"

// Answers IProbe from two logs: the initialisation calls copied when the object was made, and the
// text a connected page passes to SetPageEvents, which replaces the earlier text. The second log
// stays readable after the page is gone.
class ProbeObject final : public CUnknown, public IProbe {
 public:
  static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP GetEvents(char* buffer, DWORD size) override { return m_initCalls.CopyTo(buffer, size); }
  STDMETHODIMP GetConnected(IUnknown** ppUnk) override { return E_NOTIMPL; }
  STDMETHODIMP GetDialog(HWND* phwnd) override { return E_NOTIMPL; }
  STDMETHODIMP SetPageEvents(const char* events) override;
  STDMETHODIMP GetPageEvents(char* buffer, DWORD size) override { return m_pageEvents.CopyTo(buffer, size); }

 private:
  explicit ProbeObject(LPUNKNOWN pUnk);
  EventLog m_initCalls;  // as they stood when the object was made
  // EventLog has no constructor, so the braces are needed to zero the text; GetPageEvents gives an
  // empty string until a page reports.
  EventLog m_pageEvents = {};
};
