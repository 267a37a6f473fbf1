// probe_module.cpp: the probe module: its factory templates, filter setup data, initialisation
// routine and the two registration entry points.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "baseclasses/dll_entry.h"
#include "baseclasses/factory_template.h"
#include "baseclasses/registration.h"
#include "platform/dshow.h"
#include "platform/guid_text.h"
#include "probe.h"
#include "probe_module.h"
#include "probe_object.h"
#include "probe_page.h"
#include "probe_resources.h"

namespace {

// Ties the probe's two classes to the base classes through g_Templates, which names for each class
// its creation function, its initialisation routine and any filter setup data. RecordInit turns
// each routine call into one line of text, adds it to g_initCalls and appends it to the file the
// environment variable names, if it is set. New objects copy g_initCalls, while the file can still
// be read after the module is gone and so shows the unload calls too. g_initCalls has static
// storage, so it starts as zero bytes, an empty log, before any code runs.
EventLog g_initCalls;

void AppendToInitLogFile(const std::string& line) {
#ifdef _WIN32
  // The variable is read from the process, not from this module's copy of the C runtime.
  char path[MAX_PATH];
  // When the buffer is too small the call returns the size needed, so a result of MAX_PATH or more
  // means that path holds no usable name.
  DWORD length = GetEnvironmentVariableA(PROBE_INIT_LOG_VARIABLE, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
#else
  const char* path = std::getenv(PROBE_INIT_LOG_VARIABLE);
  if (!path) return;
#endif
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

void RecordInit(BOOL bLoading, const CLSID* clsid) {
  std::string line = (bLoading ? "load " : "unload ") + PlatformGuidToString(*clsid);
  g_initCalls.Add(line.c_str());
  AppendToInitLogFile(line);
}

void InitPage(BOOL bLoading, const CLSID* clsid) {
  RecordInit(bLoading, clsid);
#ifndef _WIN32
  if (bLoading) RegisterProbeResources(g_hInst);
#endif
}

const AMOVIESETUP_MEDIATYPE kInputTypes[] = {
    {&MEDIATYPE_Video, &MEDIASUBTYPE_YUY2},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_UYVY},
};
const AMOVIESETUP_MEDIATYPE kOutputTypes[] = {
    {&MEDIATYPE_NULL, &MEDIASUBTYPE_NULL},
};
// The type counts 2 and 1 here, and the pin count 2 in kProbeFilter, are written by hand and must
// follow the arrays they describe.
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"In"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, L"", 2, kInputTypes},
    {const_cast<LPWSTR>(L"Out"), TRUE, TRUE, FALSE, TRUE, &CLSID_NULL, L"", 1, kOutputTypes},
};
const AMOVIESETUP_FILTER kProbeFilter = {&CLSID_ProbeObject, L"Probe Object Filter", 0x00100042, 2, kPins};

}  // namespace

const EventLog& ProbeInitCalls() {
  return g_initCalls;
}

// The page has no setup data, so it is registered as a COM class but not as a filter.
CFactoryTemplate g_Templates[] = {
    {L"Probe Object", &CLSID_ProbeObject, ProbeObject::CreateInstance, RecordInit, &kProbeFilter},
    {L"Probe Page", &CLSID_ProbePage, ProbePage::CreateInstance, InitPage, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() {
  return AMovieDllRegisterServer2(TRUE);
}
STDAPI DllUnregisterServer() {
  return AMovieDllRegisterServer2(FALSE);
}
