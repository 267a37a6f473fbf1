// filter_library.h: libavfilter's functions, loaded the first time a display chain is built (Linux).
// Most files' frames need no chain, and the library with the thirty others it brings took longer to
// load and relocate at every start of the program than opening a file.
#pragma once

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace znsshot::sources {

struct FilterLibrary {
  decltype(&avfilter_graph_alloc) graphAlloc;
  decltype(&avfilter_graph_free) graphFree;
  decltype(&avfilter_get_by_name) getByName;
  decltype(&avfilter_graph_create_filter) createFilter;
  decltype(&avfilter_inout_alloc) inOutAlloc;
  decltype(&avfilter_inout_free) inOutFree;
  decltype(&avfilter_graph_parse_ptr) parse;
  decltype(&avfilter_graph_config) configure;
  decltype(&av_buffersrc_add_frame_flags) addFrame;
  decltype(&av_buffersink_get_frame) getFrame;
};

// The library the headers describe, loaded once and kept for the process's life; null with a reason
// when it cannot be.
const FilterLibrary* LoadFilterLibrary(std::string* error);

}  // namespace znsshot::sources
