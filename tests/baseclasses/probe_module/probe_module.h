// probe_module.h: what the probe module's classes share: the record of its initialisation routine.
#pragma once

#include "event_log.h"
#include "platform/win32.h"

// "load {clsid}" / "unload {clsid}" for every call of the initialisation routine so far.
const EventLog& ProbeInitCalls();

#ifndef _WIN32
// Gives the dialog model the page's dialog template and title string under the module's handle.
void RegisterProbeResources(HINSTANCE instance);
#endif
