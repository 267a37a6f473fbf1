// held_frames.h: a frame generator that holds the stream at a time until the host lets it go on.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "host/sources/source_frame_generator.h"

namespace znsshot::host {

// Passes everything to the source's generator. Once HoldFrom(time) is set, the first frame whose
// interval ends after that time is made and then kept back on the streaming thread until Release:
// the host can arm a request for "the next frame" before that frame reaches the filter.
class HeldFrames : public graph::FrameGenerator {
 public:
  explicit HeldFrames(std::unique_ptr<sources::SourceFrameGenerator> inner) : m_inner(std::move(inner)) {}

  void HoldFrom(REFERENCE_TIME time);
  // Lets the held frame and all after it go.
  void Release();
  enum class Reached { Held, Ended, TimedOut };
  // Waits until a frame is held or the stream ended (or failed) before reaching the time.
  Reached WaitUntilHeld(DWORD timeoutMs);

  std::string LastError() const { return m_inner->LastError(); }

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
  std::unique_ptr<sources::SourceFrameGenerator> m_inner;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::optional<REFERENCE_TIME> m_holdFrom;
  bool m_held = false;
  bool m_ended = false;
  bool m_released = false;
};

}  // namespace znsshot::host
