// decoded_type.cpp: one step upstream through the converter, when it is there.
#include "host/graph/decoded_type.h"

#include "baseclasses/media_type.h"
#include "host/graph/find_pin.h"
#include "platform/com_ptr.h"

namespace znsshot::graph {
namespace {

// The filter that feeds `input`, with a reference; null when nothing does.
ComPtr<IBaseFilter> Upstream(IPin* input) {
  ComPtr<IPin> out;
  PIN_INFO info = {};
  if (FAILED(input->ConnectedTo(out.Out())) || FAILED(out->QueryPinInfo(&info))) return {};
  return ComPtr<IBaseFilter>(info.pFilter);
}

std::optional<VideoTypeFacts> ConnectionFacts(IPin* input) {
  AM_MEDIA_TYPE type = {};
  if (input == nullptr || FAILED(input->ConnectionMediaType(&type))) return std::nullopt;
  std::optional<VideoTypeFacts> facts = ReadVideoTypeFacts(type);
  FreeMediaType(type);
  return facts;
}

}  // namespace

std::optional<VideoTypeFacts> ReadDecodedTypeFacts(IPin* input, const CLSID& converter) {
  if (input == nullptr) return std::nullopt;
  ComPtr<IBaseFilter> upstream = Upstream(input);
  CLSID upstreamClass = GUID_NULL;
  if (upstream && SUCCEEDED(upstream->GetClassID(&upstreamClass)) && upstreamClass == converter) {
    ComPtr<IPin> converterInput(FindPin(upstream.Get(), PINDIR_INPUT));
    return ConnectionFacts(converterInput.Get());
  }
  return ConnectionFacts(input);
}

}  // namespace znsshot::graph
