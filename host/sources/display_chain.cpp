// display_chain.cpp: the planned filters between a buffer source and a buffer sink.
#include "host/sources/display_chain.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cstdio>

namespace znsshot::sources {
namespace {

struct InOutFreer {
  decltype(&avfilter_inout_free) free;
  void operator()(AVFilterInOut* list) const { free(&list); }
};
using InOut = std::unique_ptr<AVFilterInOut, InOutFreer>;

// An end of a parsed chain, joined to `filter`'s only pad.
InOut EndAt(const FilterLibrary& library, const char* name, AVFilterContext* filter) {
  InOut end(library.inOutAlloc(), InOutFreer{library.inOutFree});
  if (end) {
    end->name = av_strdup(name);
    end->filter_ctx = filter;
    end->pad_idx = 0;
  }
  return end;
}

}  // namespace

std::unique_ptr<DisplayChain> DisplayChain::Build(const DisplayPlan& plan, const AVFrame& first,
                                                  AVRational timeBase, std::string* error) {
  const FilterLibrary* library = LoadFilterLibrary(error);
  if (library == nullptr) return nullptr;
  std::unique_ptr<DisplayChain> chain(new DisplayChain);
  chain->m_library = library;
  chain->m_graph = {library->graphAlloc(), FilterGraphFreer{library->graphFree}};
  chain->m_width = first.width;
  chain->m_height = first.height;
  chain->m_format = first.format;
  AVFilterGraph* graph = chain->m_graph.get();
  if (graph == nullptr) {
    *error = "out of memory";
    return nullptr;
  }
  // Conversions the graph adds between filters by itself (to a filter's own pixel formats) repack as ours do.
  graph->scale_sws_opts = av_strdup("flags=neighbor+accurate_rnd+bitexact");
  char source[256];
  std::snprintf(source, sizeof source, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                first.width, first.height, first.format, timeBase.num, timeBase.den,
                first.sample_aspect_ratio.num > 0 ? first.sample_aspect_ratio.num : 1,
                first.sample_aspect_ratio.num > 0 ? first.sample_aspect_ratio.den : 1);
  const std::string filters = plan.Filters();
  int result =
      library->createFilter(&chain->m_source, library->getByName("buffer"), "in", source, nullptr, graph);
  if (result >= 0) {
    result = library->createFilter(&chain->m_sink, library->getByName("buffersink"), "out", nullptr, nullptr,
                                   graph);
  }
  InOut outputs = EndAt(*library, "in", chain->m_source), inputs = EndAt(*library, "out", chain->m_sink);
  if (result >= 0 && (!outputs || !inputs)) result = AVERROR(ENOMEM);
  if (result >= 0) {
    AVFilterInOut* open = inputs.release();
    AVFilterInOut* fed = outputs.release();
    result = library->parse(graph, filters.c_str(), &open, &fed, nullptr);
    inputs.reset(open);
    outputs.reset(fed);
  }
  if (result >= 0) result = library->configure(graph, nullptr);
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(result, text, sizeof text);
    *error = "the pictures' filters (" + filters + ") cannot be set up: " + text;
    return nullptr;
  }
  return chain;
}

int DisplayChain::Push(const AVFrame* frame) {
  return m_library->addFrame(m_source, const_cast<AVFrame*>(frame), AV_BUFFERSRC_FLAG_KEEP_REF);
}

int DisplayChain::Pull(AVFrame* picture) {
  av_frame_unref(picture);
  return m_library->getFrame(m_sink, picture);
}

}  // namespace znsshot::sources
