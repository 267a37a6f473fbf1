// graph_building.cpp: adding filters to a graph and connecting them.
#include "host/znsshot/graph_building.h"

#include "host/graph/find_pin.h"
#include "host/znsshot/result_text.h"
#include "platform/com_ptr.h"

namespace znsshot::host {

// Adds filters to a graph and links them pin to pin, putting a failed HRESULT into words for the
// caller. BuildSourceGraph chains these helpers with &&, so the first failure ends the work and
// its reason is the one reported; filters added before it are not taken out again.
bool AddToGraph(IFilterGraph* filterGraph, IBaseFilter* filter, const wchar_t* name, std::string* error) {
  const HRESULT hr = filterGraph->AddFilter(filter, name);
  if (FAILED(hr)) *error = "cannot add a filter to the graph: " + DescribeResult(hr);
  return SUCCEEDED(hr);
}

bool ConnectFirstPins(IFilterGraph* filterGraph, IBaseFilter* from, IBaseFilter* to, const char* what,
                      std::string* error) {
  ComPtr<IPin> out(graph::FindPin(from, PINDIR_OUTPUT));
  ComPtr<IPin> in(graph::FindPin(to, PINDIR_INPUT));
  // A pin missing on either side gives VFW_E_NOT_CONNECTED without asking the graph. The null
  // media type leaves the two pins to agree on one.
  const HRESULT hr =
      out && in ? filterGraph->ConnectDirect(out.Get(), in.Get(), nullptr) : VFW_E_NOT_CONNECTED;
  if (FAILED(hr)) *error = std::string("cannot connect ") + what + ": " + DescribeResult(hr);
  return SUCCEEDED(hr);
}

bool BuildSourceGraph(IFilterGraph* filterGraph, IBaseFilter* source, IBaseFilter* filter,
                      IBaseFilter* renderer, std::string* error) {
  return AddToGraph(filterGraph, source, L"Source", error) &&
         AddToGraph(filterGraph, filter, L"ZNSShot", error) &&
         AddToGraph(filterGraph, renderer, L"Null Renderer", error) &&
         ConnectFirstPins(filterGraph, source, filter, "the source to the ZNSShot filter", error) &&
         ConnectFirstPins(filterGraph, filter, renderer, "the ZNSShot filter to the Null Renderer", error);
}

}  // namespace znsshot::host
