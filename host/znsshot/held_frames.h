// held_frames.h: a frame generator that holds the stream at a time until the host lets it go on.
#pragma once

#include <memory>
#include <string>

#include "host/graph/frame_hold_state.h"
#include "host/sources/source_frame_generator.h"

namespace znsshot::host {

// Passes everything to the source's generator, and holds the frame at the hold's time as it goes
// downstream: each frame is counted, and the hold waits, on the delivering thread, so that the
// frames before the held one have reached the filter when the host hears it is held.
class HeldFrames : public graph::FrameGenerator, public graph::FrameHoldState {
 public:
  explicit HeldFrames(std::unique_ptr<sources::SourceFrameGenerator> inner) : m_inner(std::move(inner)) {}

  std::string LastError() const override { return m_inner->LastError(); }

  HRESULT GetMediaType(int position, CMediaType* type) const override {
    return m_inner->GetMediaType(position, type);
  }
  HRESULT CheckMediaType(const CMediaType* type) const override { return m_inner->CheckMediaType(type); }
  HRESULT SetMediaType(const CMediaType* type) override { return m_inner->SetMediaType(type); }
  LONG FrameBytes() const override { return m_inner->FrameBytes(); }
  REFERENCE_TIME Duration() const override { return m_inner->Duration(); }
  HRESULT Seek(REFERENCE_TIME position) override { return m_inner->Seek(position); }
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override {
    return m_inner->FillNextFrame(buffer, capacity, frame);
  }
  // Waits at the held frame; after it went, while the host repeats it, waits out the interval and
  // lets it go again.
  bool FrameGoing(const graph::GeneratedFrame& frame, int times) override;
  void StreamEnded() override { End(true); }

 private:
  std::unique_ptr<sources::SourceFrameGenerator> m_inner;
  bool m_holding = false;  // the delivering thread's: the frame going is the held one
};

}  // namespace znsshot::host
