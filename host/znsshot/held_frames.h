// held_frames.h: a frame generator that holds the stream at a time until the host lets it go on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/graph/frame_hold.h"
#include "host/sources/source_frame_generator.h"

namespace znsshot::host {

// Passes everything to the source's generator, and holds the frame at the hold's time inside it.
class HeldFrames : public graph::FrameGenerator, public graph::FrameHold {
 public:
  explicit HeldFrames(std::unique_ptr<sources::SourceFrameGenerator> inner) : m_inner(std::move(inner)) {}

  void HoldFrom(REFERENCE_TIME time) override;
  void Release() override;
  void ReleaseRepeating(std::chrono::milliseconds interval) override;
  Reached WaitUntilHeld(DWORD timeoutMs) override;
  std::string LastError() const override { return m_inner->LastError(); }

  void NoteFrameAt(REFERENCE_TIME time) override;
  std::optional<FrameInterval> NotedFrame() override;
  std::optional<FrameInterval> LastFrame() override;

  uint64_t FramesMade() const override { return m_framesMade.load(); }
  std::optional<REFERENCE_TIME> LastFrameStart() const override {
    const REFERENCE_TIME start = m_lastFrameStart.load();
    return start == kNoFrame ? std::nullopt : std::optional<REFERENCE_TIME>(start);
  }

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
  bool RepeatHeldFrame(std::unique_lock<std::mutex>& lock, BYTE* buffer, LONG capacity,
                       graph::GeneratedFrame* frame);
  // Under m_lock.
  void Count(const graph::GeneratedFrame& frame);

  static constexpr REFERENCE_TIME kNoFrame = INT64_MIN;
  std::atomic<uint64_t> m_framesMade{0};
  std::atomic<REFERENCE_TIME> m_lastFrameStart{kNoFrame};

  std::unique_ptr<sources::SourceFrameGenerator> m_inner;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::optional<REFERENCE_TIME> m_holdFrom;
  std::optional<REFERENCE_TIME> m_noteFrom;
  std::optional<FrameInterval> m_noted;
  std::optional<FrameInterval> m_last;
  bool m_held = false;
  bool m_ended = false;
  bool m_released = false;
  bool m_repeating = false;
  std::chrono::milliseconds m_repeatInterval{0};
  std::vector<BYTE> m_heldBytes;      // the held frame, while it is repeated
  graph::GeneratedFrame m_heldFrame;  // length 0: none kept
};

}  // namespace znsshot::host
