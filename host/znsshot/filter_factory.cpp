// filter_factory.cpp: CoCreateInstance first, then the module's class factory.
#include "host/znsshot/filter_factory.h"

#include "host/znsshot/module_file.h"
#include "host/znsshot/result_text.h"
#include "platform/com.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {

// Creates a filter from its class identifier: COM's registration is asked first, and if that fails
// the module beside the program is loaded and its class factory called directly. Both routes fill
// the same CreatedFilter, whose origin records which one worked. The module handle is a
// function-local static, so the load is tried once per process and its result, a null one
// included, serves each later call.
void* ModuleEntryPoint(const char* name, std::string* error) {
  const std::string path = ModuleBesideProgram();
  // Kept loaded: the filter's code must outlive every reference to it.
  static HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    *error = "cannot load the filter module " + path;
    return nullptr;
  }
  void* entry = reinterpret_cast<void*>(GetProcAddress(module, name));
  if (entry == nullptr) *error = path + " has no entry point " + name;
  return entry;
}

namespace {

HRESULT CreateFromModule(REFCLSID classId, IBaseFilter** filter, std::string* error) {
  // Through the generic function type, as every caller of GetProcAddress does.
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(ModuleEntryPoint("DllGetClassObject", error));
  // The reason is already in error, so E_FAIL only has to stop the caller.
  if (getClassObject == nullptr) return E_FAIL;
  ComPtr<IClassFactory> factory;
  HRESULT hr = getClassObject(classId, IID_IClassFactory, factory.OutVoid());
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
  if (FAILED(hr)) *error = "the filter module " + ModuleBesideProgram() + " failed: " + DescribeResult(hr);
  return hr;
}

}  // namespace

bool CreateModuleFilter(REFCLSID classId, const char* name, CreatedFilter* created, std::string* error) {
  const HRESULT registered =
      CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, created->filter.OutVoid());
  if (SUCCEEDED(registered)) {
    created->origin = "registered";
    return true;
  }
  // Kept apart from error so that the final message can give both failures, the registered route's
  // first.
  std::string reason;
  if (FAILED(CreateFromModule(classId, created->filter.Out(), &reason))) {
    *error = std::string("cannot create the ") + name + ": " + DescribeResult(registered) + ", and " + reason;
    return false;
  }
  created->origin = ModuleBesideProgram();
  return true;
}

bool CreateSnapshotFilter(CreatedFilter* created, std::string* error) {
  return CreateModuleFilter(CLSID_ZNSShot, "ZNSShot filter", created, error);
}

}  // namespace znsshot::host
