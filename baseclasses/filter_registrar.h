// filter_registrar.h: where a module's filters are registered: the system filter mapper on Windows,
// readable keys of the registry files elsewhere.
#pragma once

#include <memory>

#include "baseclasses/setup_data.h"
#include "platform/com.h"

class FilterRegistrar {
 public:
  virtual ~FilterRegistrar() = default;
  virtual HRESULT Register(REFCLSID clsid, const AMOVIESETUP_FILTER& setup) = 0;
  // A filter that is not registered counts as removed.
  virtual HRESULT Unregister(REFCLSID clsid) = 0;
  // Makes the changes made through the registrar, and the module's other registry changes on this
  // thread since it opened, take effect together; without it the store may drop them.
  virtual HRESULT Commit() { return S_OK; }
};

// NULL with *phr set when the registration store cannot be reached.
std::unique_ptr<FilterRegistrar> OpenFilterRegistrar(HRESULT* phr);
