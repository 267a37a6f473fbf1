// find_pin.cpp: a filter's first pin of a direction.
#include "host/graph/find_pin.h"

#include "platform/com_ptr.h"

namespace znsshot::graph {

IPin* FindPin(IBaseFilter* filter, PIN_DIRECTION direction) {
  ComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Out()))) return nullptr;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION found;
    if (SUCCEEDED(pin->QueryDirection(&found)) && found == direction) return pin;
    pin->Release();
  }
  return nullptr;
}

}  // namespace znsshot::graph
