// guids.cpp: instantiates the published identifiers of the platform headers once on Linux.
#include "platform/define_guids.h"

#include "platform/dshow.h"
