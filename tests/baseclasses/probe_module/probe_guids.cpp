// probe_guids.cpp: instantiates the probe module's identifiers, once per program.
#include "platform/define_guids.h"

#include "probe.h"
