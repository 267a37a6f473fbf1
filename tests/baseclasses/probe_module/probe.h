// probe.h: the classes of the base classes' probe module and the interface through which tests see
// what the base classes did to them.
#pragma once

#include "platform/com.h"

// "Probe Object": a CUnknown that allows aggregation and carries filter setup data.
// {494D7A1A-B534-4DA4-A5AE-C3E4F4DEE723}
DEFINE_GUID(CLSID_ProbeObject, 0x494d7a1a, 0xb534, 0x4da4, 0xa5, 0xae, 0xc3, 0xe4, 0xf4, 0xde, 0xe7, 0x23);

// "Probe Page": a CBasePropertyPage over dialog kProbeDialogId; refuses aggregation.
// {310D0849-F081-4CB5-B027-9DEA253808E3}
DEFINE_GUID(CLSID_ProbePage, 0x310d0849, 0xf081, 0x4cb5, 0xb0, 0x27, 0x9d, 0xea, 0x25, 0x38, 0x08, 0xe3);

// {171C5C85-B7FE-44CE-ADA1-3CD4AB3AE1FF}
DEFINE_GUID(IID_IProbe, 0x171c5c85, 0xb7fe, 0x44ce, 0xad, 0xa1, 0x3c, 0xd4, 0xab, 0x3a, 0xe1, 0xff);

// Environment variable naming a file to which the module appends one line per initialisation
// routine call: "load {clsid}" or "unload {clsid}".
#define PROBE_INIT_LOG_VARIABLE "ZNSSHOT_PROBE_INIT_LOG"

// What the module tells its tests.
interface IProbe : public IUnknown {
  // Events as text, each followed by ';'. The object: the initialisation routine calls that had
  // run when it was made. The page: the virtuals and messages it received, in order.
  virtual HRESULT STDMETHODCALLTYPE GetEvents(char* buffer, DWORD size) = 0;
  // The page: the object OnConnect was given (with a reference for the caller), NULL once
  // disconnected. The object: E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE GetConnected(IUnknown** ppUnk) = 0;
  // The page: its dialog window (m_hwnd), NULL while not active.
  virtual HRESULT STDMETHODCALLTYPE GetDialog(HWND* phwnd) = 0;
  // The object: keeps the events of the page connected to it, which the page hands over after each
  // one, so they can be read when only the object is left (a property frame made and dropped the
  // page). The page: E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE SetPageEvents(const char* events) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPageEvents(char* buffer, DWORD size) = 0;
};
