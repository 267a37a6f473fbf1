// defined_guid.h: an identifier of the tests' own, declared as the project declares its identifiers.
#pragma once

#include "platform/com.h"

DEFINE_GUID(IID_DefinedByTests, 0x9a3c58e1, 0x2b7d, 0x4e60, 0x81, 0x5f, 0x0c, 0x6d, 0x3e, 0x92, 0xa4, 0x17);
