// graph_building.h: adding filters to a graph and connecting them, the same in the host's runner and
// in the system's graph manager, which are both an IFilterGraph.
#pragma once

#include <string>

#include "platform/dshow.h"

namespace znsshot::host {

// False with a reason.
bool AddToGraph(IFilterGraph* filterGraph, IBaseFilter* filter, const wchar_t* name, std::string* error);

// The first output pin of `from` straight to the first input pin of `to`, with no filter put between
// them; `what` names the pair in the error. False with a reason.
bool ConnectFirstPins(IFilterGraph* filterGraph, IBaseFilter* from, IBaseFilter* to, const char* what,
                      std::string* error);

// Adds source -> filter -> renderer and connects them so. False with a reason.
bool BuildSourceGraph(IFilterGraph* filterGraph, IBaseFilter* source, IBaseFilter* filter,
                      IBaseFilter* renderer, std::string* error);

}  // namespace znsshot::host
