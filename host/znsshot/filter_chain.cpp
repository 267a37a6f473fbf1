// filter_chain.cpp: the filters a stream goes through, followed along the pins' connections.
#include <string>
#include <vector>

#include "baseclasses/text_conversion.h"
#include "host/znsshot/playback.h"
#include "platform/com_ptr.h"

namespace znsshot::host {
namespace {

std::string NameOf(IBaseFilter* filter) {
  FILTER_INFO info = {};
  if (FAILED(filter->QueryFilterInfo(&info))) return "?";
  if (info.pGraph) info.pGraph->Release();
  return NarrowText(info.achName);
}

// The filters downstream of each connected output pin of `filter`, one list per pin.
std::vector<ComPtr<IBaseFilter>> DownstreamOf(IBaseFilter* filter) {
  std::vector<ComPtr<IBaseFilter>> next;
  ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Out()))) return next;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    ComPtr<IPin> owned(pin);
    PIN_DIRECTION direction;
    ComPtr<IPin> peer;
    PIN_INFO info = {};
    if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) continue;
    if (FAILED(pin->ConnectedTo(peer.Out())) || FAILED(peer->QueryPinInfo(&info)) || !info.pFilter) continue;
    next.emplace_back(info.pFilter);  // the reference QueryPinInfo handed out
  }
  return next;
}

// Depth first from `from`; true with the path once it passes `through` and reaches a filter with
// nothing connected downstream. Graphs are acyclic, as the graph manager keeps them.
bool FindPath(IBaseFilter* from, IBaseFilter* through, bool passed, std::vector<std::string>* path) {
  path->push_back(NameOf(from));
  passed = passed || from == through;
  std::vector<ComPtr<IBaseFilter>> next = DownstreamOf(from);
  if (next.empty() && passed) return true;
  for (const ComPtr<IBaseFilter>& filter : next) {
    if (FindPath(filter.Get(), through, passed, path)) return true;
  }
  path->pop_back();
  return false;
}

}  // namespace

std::vector<std::string> FilterChain(IBaseFilter* first, IBaseFilter* through) {
  std::vector<std::string> path;
  FindPath(first, through, false, &path);
  return path;
}

}  // namespace znsshot::host
