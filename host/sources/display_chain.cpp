// display_chain.cpp: the planned filters between a buffer source and a buffer sink.
#include "host/sources/display_chain.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <cstdio>

namespace znsshot::sources {
namespace {

struct InOutFreer {
  void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};
using InOut = std::unique_ptr<AVFilterInOut, InOutFreer>;

// An end of a parsed chain, joined to `filter`'s only pad.
InOut EndAt(const char* name, AVFilterContext* filter) {
  InOut end(avfilter_inout_alloc());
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
  std::unique_ptr<DisplayChain> chain(new DisplayChain);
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
  int result = avfilter_graph_create_filter(&chain->m_source, avfilter_get_by_name("buffer"), "in", source,
                                            nullptr, graph);
  if (result >= 0) {
    result = avfilter_graph_create_filter(&chain->m_sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                          nullptr, graph);
  }
  InOut outputs = EndAt("in", chain->m_source), inputs = EndAt("out", chain->m_sink);
  if (result >= 0 && (!outputs || !inputs)) result = AVERROR(ENOMEM);
  if (result >= 0) {
    AVFilterInOut* open = inputs.release();
    AVFilterInOut* fed = outputs.release();
    result = avfilter_graph_parse_ptr(graph, filters.c_str(), &open, &fed, nullptr);
    inputs.reset(open);
    outputs.reset(fed);
  }
  if (result >= 0) result = avfilter_graph_config(graph, nullptr);
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(result, text, sizeof text);
    *error = "the pictures' filters (" + filters + ") cannot be set up: " + text;
    return nullptr;
  }
  return chain;
}

int DisplayChain::Push(const AVFrame* frame) {
  return av_buffersrc_add_frame_flags(m_source, const_cast<AVFrame*>(frame), AV_BUFFERSRC_FLAG_KEEP_REF);
}

int DisplayChain::Pull(AVFrame* picture) {
  av_frame_unref(picture);
  return av_buffersink_get_frame(m_sink, picture);
}

}  // namespace znsshot::sources
