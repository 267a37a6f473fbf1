// push_source.h: a source filter with one output pin that pushes the frames of a FrameGenerator.
#pragma once

#include <memory>

#include "baseclasses/base_filter.h"
#include "host/graph/frame_generator.h"
#include "host/graph/push_source_pin.h"

namespace znsshot::graph {

class PushSource : public CBaseFilter {
 public:
  // The new filter holds one reference for the caller.
  static HRESULT Create(std::unique_ptr<FrameGenerator> generator, PushSource** source);

  int GetPinCount() override;
  CBasePin* GetPin(int index) override;

  PushSourcePin* OutputPin() { return m_pin.get(); }
  // See PushSourcePin::Flush.
  HRESULT Flush() { return m_pin->Flush(); }

 private:
  PushSource(std::unique_ptr<FrameGenerator> generator, HRESULT* result);
  ~PushSource() override;

  CCritSec m_filterLock;
  std::unique_ptr<FrameGenerator> m_generator;
  std::unique_ptr<PushSourcePin> m_pin;
};

}  // namespace znsshot::graph
