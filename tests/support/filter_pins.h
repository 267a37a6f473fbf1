// filter_pins.h: finds a filter's first pin of a direction, for tests that wire graphs by hand.
#pragma once

#include "platform/com_ptr.h"
#include "platform/dshow.h"

namespace znsshot::test {

// One reference for the caller, or null when the filter has no such pin.
IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION wanted);

// The same pin held by an owning pointer.
inline ComPtr<IPin> OwnedPinOf(IBaseFilter* filter, PIN_DIRECTION wanted) {
  return ComPtr<IPin>(PinOf(filter, wanted));
}

}  // namespace znsshot::test
