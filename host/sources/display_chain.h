// display_chain.h: a libavfilter graph from decoded frames to packed YUY2 pictures (Linux).
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
}

#include "host/sources/display_plan.h"
#include "host/sources/filter_library.h"

namespace znsshot::sources {

struct FilterGraphFreer {
  decltype(&avfilter_graph_free) free = nullptr;
  void operator()(AVFilterGraph* graph) const { free(&graph); }
};

// One picture comes out for each frame that goes in, in order; a deinterlacer holds one frame back
// until it has the next (or the end). The pictures are FFmpeg's own frames, with its padding.
class DisplayChain {
 public:
  // For frames like `first` in `timeBase`. Null with a reason.
  static std::unique_ptr<DisplayChain> Build(const DisplayPlan& plan, const AVFrame& first,
                                             AVRational timeBase, std::string* error);

  // Whether `frame` is of the size and pixel format the chain was built for; another needs a chain of
  // its own.
  bool Takes(const AVFrame& frame) const {
    return frame.width == m_width && frame.height == m_height && frame.format == m_format;
  }
  // Hands the chain a frame, which the caller keeps; null ends the stream. A negative code on failure.
  int Push(const AVFrame* frame);
  // The next picture into `picture`: 0, AVERROR(EAGAIN) when the chain needs the next frame or the
  // end first, another negative code on failure.
  int Pull(AVFrame* picture);

 private:
  DisplayChain() = default;

  const FilterLibrary* m_library = nullptr;
  std::unique_ptr<AVFilterGraph, FilterGraphFreer> m_graph;
  AVFilterContext* m_source = nullptr;  // owned by the graph
  AVFilterContext* m_sink = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_format = -1;
};

}  // namespace znsshot::sources
