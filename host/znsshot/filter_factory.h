// filter_factory.h: creating the ZNSShot filter as a host application does, by class identifier.
#pragma once

#include <string>

#include "platform/com_ptr.h"
#include "platform/dshow.h"

namespace znsshot::host {

struct CreatedFilter {
  ComPtr<IBaseFilter> filter;
  // "registered" (CoCreateInstance found it) or the module file it was loaded from.
  std::string origin;
};

// Through CoCreateInstance when the filter is registered; otherwise from the module beside the
// program, through its DllGetClassObject, so that nothing needs registering first. False with a
// one-line reason in error.
bool CreateSnapshotFilter(CreatedFilter* created, std::string* error);
// The same for any class of the module; `name` names it in the error.
bool CreateModuleFilter(REFCLSID classId, const char* name, CreatedFilter* created, std::string* error);

// The module beside the program, loaded for the life of the process, and one of its entry points;
// null with a one-line reason in error.
void* ModuleEntryPoint(const char* name, std::string* error);

}  // namespace znsshot::host
