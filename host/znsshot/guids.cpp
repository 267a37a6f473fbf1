// guids.cpp: the one translation unit of the program that instantiates the filter's identifiers.
#include "platform/define_guids.h"

#include "znsshot/znsshot_interfaces.h"
