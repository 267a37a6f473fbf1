// filter_enumerator.cpp: the graph runner's filter enumerator.
#include "host/graph/filter_enumerator.h"

#include "baseclasses/create_com_object.h"

namespace znsshot::graph {

// Walks a fixed list of filters for COM callers, each enumerator with its own copy of the list and
// its own position in it. The constructor takes a reference on each filter and the destructor
// gives it back, so the pointers outlive the filters' membership of the graph. Next and Skip move
// the position forward, and Clone begins a second walk at the same place.
HRESULT FilterEnumerator::Create(const std::vector<IBaseFilter*>& filters, size_t position,
                                 IEnumFilters** enumerator) {
  return CreateComObject(enumerator, [&](HRESULT*) { return new FilterEnumerator(filters, position); });
}

FilterEnumerator::FilterEnumerator(std::vector<IBaseFilter*> filters, size_t position)
    : CUnknown(TEXT("FilterEnumerator"), nullptr), m_filters(std::move(filters)), m_position(position) {
  for (IBaseFilter* filter : m_filters) filter->AddRef();
}

FilterEnumerator::~FilterEnumerator() {
  for (IBaseFilter* filter : m_filters) filter->Release();
}

STDMETHODIMP FilterEnumerator::NonDelegatingQueryInterface(REFIID riid, void** object) {
  if (riid == IID_IEnumFilters) return GetInterface(static_cast<IEnumFilters*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(riid, object);
}

STDMETHODIMP FilterEnumerator::Next(ULONG count, IBaseFilter** filters, ULONG* fetched) {
  if (filters == nullptr) return E_POINTER;
  // For more than one filter the caller must learn how many came, since it has that many
  // references to release.
  if (count > 1 && fetched == nullptr) return E_POINTER;
  ULONG given = 0;
  while (given < count && m_position < m_filters.size()) {
    filters[given] = m_filters[m_position++];
    filters[given]->AddRef();
    ++given;
  }
  if (fetched != nullptr) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

STDMETHODIMP FilterEnumerator::Skip(ULONG count) {
  // The position stops at the end: at 3 of 5 filters, a skip of 3 exceeds the 2 left, moves to 5
  // and gives S_FALSE.
  size_t left = m_filters.size() - m_position;
  if (count > left) {
    m_position = m_filters.size();
    return S_FALSE;
  }
  m_position += count;
  return S_OK;
}

STDMETHODIMP FilterEnumerator::Reset() {
  m_position = 0;
  return S_OK;
}

STDMETHODIMP FilterEnumerator::Clone(IEnumFilters** enumerator) {
  return Create(m_filters, m_position, enumerator);
}

}  // namespace znsshot::graph
