// znsshot_guids.cpp: instantiates the filter's class and interface identifiers for this library.
#include "platform/define_guids.h"

#include "znsshot/znsshot_interfaces.h"
