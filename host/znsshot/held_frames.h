// held_frames.h: a frame generator that holds the stream at a time until the host lets it go on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/graph/frame_hold_state.h"
#include "host/sources/source_frame_generator.h"

namespace znsshot::host {

// Passes everything to the source's generator, and holds the frame at the hold's time inside it.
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
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override;

 private:
  // Waits out the interval; true with the copy in buffer while the held frame is still repeated.
  bool RepeatHeldFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame);

  std::unique_ptr<sources::SourceFrameGenerator> m_inner;
  // The held frame while the host repeats it; only the streaming thread touches them.
  std::vector<BYTE> m_heldBytes;
  graph::GeneratedFrame m_heldFrame;  // length 0: none kept
};

}  // namespace znsshot::host
