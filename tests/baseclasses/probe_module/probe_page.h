// probe_page.h: the probe module's property page, which records what the base class calls.
#pragma once

#include "baseclasses/property_page.h"
#include "event_log.h"
#include "probe.h"

class ProbePage final : public CBasePropertyPage, public IProbe {
 public:
  static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
  ~ProbePage() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT OnConnect(IUnknown* pUnknown) override;
  HRESULT OnDisconnect() override;
  HRESULT OnActivate() override;
  HRESULT OnDeactivate() override;
  HRESULT OnApplyChanges() override;
  INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  STDMETHODIMP GetEvents(char* buffer, DWORD size) override { return m_events.CopyTo(buffer, size); }
  STDMETHODIMP GetConnected(IUnknown** ppUnk) override;
  STDMETHODIMP GetDialog(HWND* phwnd) override;
  STDMETHODIMP SetPageEvents(const char* events) override { return E_NOTIMPL; }
  STDMETHODIMP GetPageEvents(char* buffer, DWORD size) override { return E_NOTIMPL; }

 private:
  explicit ProbePage(LPUNKNOWN pUnk);
  // Records the event and hands the log to the connected object.
  void Note(const char* event);
  EventLog m_events = {};
  IUnknown* m_pConnected = nullptr;
};
