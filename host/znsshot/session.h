// session.h: one run of the host: the source opened, the filter created, the graph built.
#pragma once

#include <memory>
#include <string>

#include "host/cli/arguments.h"
#include "host/graph/push_source.h"
#include "host/sources/video_facts.h"
#include "host/znsshot/filter_factory.h"
#include "host/znsshot/held_frames.h"
#include "host/znsshot/playback.h"
#include "platform/com_ptr.h"

namespace znsshot::host {

struct SourceFacts {
  int32_t width = 0;  // of the frames the filter gets
  int32_t height = 0;
  int64_t frameDuration = 0;
  int64_t duration = 0;  // 0: the source does not say
  std::string description;
  sources::VideoFacts video;  // for `info`, and the pictures' default size: the display size
  // The frames' own size where the source tells no display size.
  cli::PictureSize displaySize() const {
    if (video.displayWidth <= 0 || video.displayHeight <= 0) return {width, height};
    return {video.displayWidth, video.displayHeight};
  }
};

// Filters go in this order: source, ZNSShot, renderer. The graph is stopped and the hold let go
// before anything is released, so that no streaming thread waits on a hold that nobody lifts.
class Session {
 public:
  Session() = default;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the source and creates the filter; nothing is connected yet. False with a reason.
  bool Open(const cli::SourceArguments& source, std::string* error);
  // Builds and connects the graph.
  bool Connect(std::string* error);

  const SourceFacts& facts() const { return m_facts; }
  const std::string& filterOrigin() const { return m_filter.origin; }
  IBaseFilter* filter() const { return m_filter.filter.Get(); }
  HeldFrames& frames() { return *m_frames; }
  Playback& playback() { return *m_playback; }

  // The control interface of the filter, with a reference; null when the filter lacks it.
  template <typename T>
  ComPtr<T> Interface(REFIID iid) {
    ComPtr<T> control;
    m_filter.filter->QueryInterface(iid, control.OutVoid());
    return control;
  }

  // The source's own reason for a failed stream, if it gave one.
  std::string SourceError() const { return m_frames ? m_frames->LastError() : std::string(); }

 private:
  SourceFacts m_facts;
  CreatedFilter m_filter;
  HeldFrames* m_frames = nullptr;  // owned by the push source
  ComPtr<graph::PushSource> m_source;
  std::unique_ptr<Playback> m_playback;
};

}  // namespace znsshot::host
