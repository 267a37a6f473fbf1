// find_pin.h: a filter's first pin of a direction, for whoever wires a graph by hand.
#pragma once

#include "platform/dshow.h"

namespace znsshot::graph {

// The first pin of the filter in that direction, with one reference for the caller; null when it
// has none.
IPin* FindPin(IBaseFilter* filter, PIN_DIRECTION direction);

}  // namespace znsshot::graph
