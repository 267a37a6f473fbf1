// decoded_type.h: the facts of the video as the system's decoder gave it, found upstream of the
// filters of our own that change its type on the way.
#pragma once

#include <optional>

#include "host/graph/video_type_facts.h"

namespace znsshot::graph {

// The facts of the connection type on `input`, or, when a filter of class `converter` feeds it,
// of the type on that filter's input. Nothing when a pin is not connected or a type tells nothing.
std::optional<VideoTypeFacts> ReadDecodedTypeFacts(IPin* input, const CLSID& converter);

}  // namespace znsshot::graph
