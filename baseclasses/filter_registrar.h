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
};

// NULL with *phr set when the registration store cannot be reached.
std::unique_ptr<FilterRegistrar> OpenFilterRegistrar(HRESULT* phr);
