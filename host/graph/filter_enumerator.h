// filter_enumerator.h: IEnumFilters over a snapshot of the graph runner's filters.
#pragma once

#include <vector>

#include "baseclasses/unknown.h"
#include "platform/dshow.h"

namespace znsshot::graph {

// Holds a reference on each filter of the snapshot until it is released.
class FilterEnumerator : public CUnknown, public IEnumFilters {
 public:
  // The new enumerator holds one reference for the caller.
  static HRESULT Create(const std::vector<IBaseFilter*>& filters, size_t position, IEnumFilters** enumerator);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** object) override;

  STDMETHODIMP Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumFilters** enumerator) override;

 private:
  FilterEnumerator(std::vector<IBaseFilter*> filters, size_t position);
  ~FilterEnumerator() override;

  const std::vector<IBaseFilter*> m_filters;
  size_t m_position;
};

}  // namespace znsshot::graph
