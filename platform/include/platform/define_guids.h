// define_guids.h: included first, before any other header, by a translation unit that instantiates
// the identifiers which the headers included after it declare with DEFINE_GUID.
//
// On Windows this is the SDK's <initguid.h>; elsewhere INITGUID turns our DEFINE_GUID into a weak
// definition. Either way several translation units may do it without duplicate symbols.
#pragma once

#ifdef _WIN32
#include <initguid.h>
#else
#define INITGUID
#endif
