// session.h: one run of the host: the source opened, the filter created, the graph built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/cli/arguments.h"
#include "host/graph/frame_hold.h"
#include "host/graph/push_source.h"
#include "host/sources/frame_source.h"
#include "host/sources/video_facts.h"
#include "host/znsshot/file_graph.h"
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
  cli::PictureSize DisplaySize() const {
    if (video.displayWidth <= 0 || video.displayHeight <= 0) return {width, height};
    return {video.displayWidth, video.displayHeight};
  }
};

// Filters go in this order: source, ZNSShot, renderer. The graph is stopped and the hold let go
// before anything is released, so that no streaming thread waits on a hold that nobody lifts.
// The test pattern and raw files come from the host's own source filter; on Windows any other file
// opens through the system's filters, and the graph is built as the file is opened.
class Session {
 public:
  Session() = default;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the source and creates the filter; nothing is connected yet, but for a file that the
  // system opens. False with a reason.
  bool Open(const cli::SourceArguments& source, std::string* error);
  // Builds and connects the graph.
  bool Connect(std::string* error);
  // Before the stream plays: the times that will be pictured, so that a decoding source may leave out
  // frames that show nowhere near them. A file the system's filters play decodes every frame.
  void DecodeOnlyFor(std::vector<int64_t> times);

  const SourceFacts& Facts() const { return m_facts; }
  const std::string& FilterOrigin() const { return m_filter.origin; }
  IBaseFilter* Filter() const { return m_filter.filter.Get(); }
  // The stream as the host watches and holds it.
  graph::FrameHold& Frames() { return *m_hold; }
  // The filters of the connected graph, from the source to the renderer.
  std::vector<std::string> Filters() const;
  Playback& Graph() { return *m_playback; }

  // The control interface of the filter, with a reference; null when the filter lacks it.
  template <typename T>
  ComPtr<T> Interface(REFIID iid) {
    ComPtr<T> control;
    m_filter.filter->QueryInterface(iid, control.OutVoid());
    return control;
  }

  // The source's own reason for a failed stream, if it gave one.
  std::string SourceError() const { return m_hold ? m_hold->LastError() : std::string(); }

 private:
  SourceFacts m_facts;
  CreatedFilter m_filter;
#ifdef _WIN32
  bool OpenSystemFile(const std::string& path, std::string* error);
#endif

  graph::FrameHold* m_hold = nullptr;             // owned by the push source or the file's graph
  sources::FrameSource* m_frameSource = nullptr;  // owned by the push source; null for a system graph
  ComPtr<graph::PushSource> m_source;
  std::unique_ptr<SourcePlayback> m_sourcePlayback;
  std::unique_ptr<FileGraph> m_fileGraph;
  Playback* m_playback = nullptr;  // one of the two
};

}  // namespace znsshot::host
