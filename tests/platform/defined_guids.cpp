// defined_guids.cpp: instantiates the tests' identifier through define_guids.h. With it this
// translation unit defines every platform identifier a second time, which must still link.
#include "platform/define_guids.h"

#include "defined_guid.h"
#include "platform/dshow.h"
