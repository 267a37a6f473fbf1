// filter_library.cpp: libavfilter opened by its file name's major version, its functions looked up.
#include "host/sources/filter_library.h"

#include <dlfcn.h>

#include <optional>

extern "C" {
#include <libavutil/macros.h>
}

namespace znsshot::sources {
namespace {

// Opens libavfilter at run time and fills a table of pointers to its functions, all of them or no
// table. LoadFilterLibrary runs Load on its first call and keeps the outcome, table or reason, in
// statics that later calls answer from. The file name carries the major version of the headers
// compiled against, so the library opened fits the signatures the table is declared with.
constexpr const char* kFileName = "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR);

template <typename Function>
bool Find(void* library, const char* name, Function* function, std::string* missing) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  if (*function == nullptr) *missing = name;
  return *function != nullptr;
}

std::optional<FilterLibrary> Load(std::string* reason) {
  // RTLD_NOW resolves the library's undefined functions here, so a broken dependency fails with a
  // reason instead of at a later call.
  void* library = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    *reason = dlerror();
    return std::nullopt;
  }
  FilterLibrary functions{};
  std::string missing;
  // The && chain stops at the first name not found, so `missing` holds that one.
  const bool found = Find(library, "avfilter_graph_alloc", &functions.graphAlloc, &missing) &&
                     Find(library, "avfilter_graph_free", &functions.graphFree, &missing) &&
                     Find(library, "avfilter_get_by_name", &functions.getByName, &missing) &&
                     Find(library, "avfilter_graph_create_filter", &functions.createFilter, &missing) &&
                     Find(library, "avfilter_inout_alloc", &functions.inOutAlloc, &missing) &&
                     Find(library, "avfilter_inout_free", &functions.inOutFree, &missing) &&
                     Find(library, "avfilter_graph_parse_ptr", &functions.parse, &missing) &&
                     Find(library, "avfilter_graph_config", &functions.configure, &missing) &&
                     Find(library, "av_buffersrc_add_frame_flags", &functions.addFrame, &missing) &&
                     Find(library, "av_buffersink_get_frame", &functions.getFrame, &missing);
  if (!found) {
    *reason = "it has no " + missing;
    return std::nullopt;
  }
  // The handle is not closed: the pointers hold only while the library stays loaded.
  return functions;
}

}  // namespace

const FilterLibrary* LoadFilterLibrary(std::string* error) {
  static std::string reason;
  // A failed load is kept too: later calls repeat the reason without another try.
  static const std::optional<FilterLibrary> library = Load(&reason);
  if (!library) *error = std::string("the display filters (") + kFileName + ") cannot be loaded: " + reason;
  return library ? &*library : nullptr;
}

}  // namespace znsshot::sources
