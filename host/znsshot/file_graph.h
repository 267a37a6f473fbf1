// file_graph.h: a video file opened by the system's own filters (Windows): its source and decoders
// found by the filter graph manager, the module's colour converter where the decoder offers no
// YUY2, then ZNSShot and the Null Renderer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/graph/frame_hold.h"
#include "host/sources/video_facts.h"
#include "host/znsshot/playback.h"

namespace znsshot::host {

struct VideoFacts {
  int32_t width = 0;
  int32_t height = 0;
  int64_t frameDuration = 0;
  int64_t duration = 0;
  std::string description;    // the type the file's video comes in, and how it reached the filter
  sources::VideoFacts video;  // what the decoder's type and the graph tell: no rotation, ever
};

class FileGraph : public Playback {
 public:
  // A frame hold of the host's own sits in front of the filter. Null with a one-line reason in
  // error, "no decoder on this system for this video (...)" among them.
  static std::unique_ptr<FileGraph> Open(const std::string& path, IBaseFilter* snapshotFilter,
                                         std::string* error);

  virtual const VideoFacts& Facts() const = 0;
  // The filters from the file to the renderer, in order.
  virtual std::vector<std::string> Filters() const = 0;
  virtual graph::FrameHold& Hold() = 0;
};

}  // namespace znsshot::host
