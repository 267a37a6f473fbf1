// listed_filters.h: a registered filter as a host finds it, through the system's filter lists.
#pragma once

#ifdef _WIN32

#include <optional>
#include <string>
#include <utility>

#include "platform/com_ptr.h"
#include "platform/dshow.h"

namespace znsshot::test {

struct ListedFilter {
  std::wstring name;
  ComPtr<IMoniker> moniker;
};

// The first of the monikers whose property bag names the class, with the name the bag gives it.
inline std::optional<ListedFilter> FindListedFilter(IEnumMoniker* monikers, REFCLSID clsid) {
  ComPtr<IMoniker> moniker;
  while (monikers->Next(1, moniker.Out(), nullptr) == S_OK) {
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.OutVoid()))) continue;
    VARIANT value;
    VariantInit(&value);
    CLSID listed = GUID_NULL;
    if (SUCCEEDED(bag->Read(L"CLSID", &value, nullptr)) && value.vt == VT_BSTR)
      CLSIDFromString(value.bstrVal, &listed);
    VariantClear(&value);
    if (!IsEqualCLSID(listed, clsid)) continue;
    ListedFilter filter;
    if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR)
      filter.name = value.bstrVal;
    VariantClear(&value);
    filter.moniker = std::move(moniker);
    return filter;
  }
  return std::nullopt;
}

// The filter as a host browses for it: in the system device enumerator's legacy filter category.
inline std::optional<ListedFilter> FindInLegacyCategory(REFCLSID clsid) {
  ComPtr<ICreateDevEnum> devices;
  ComPtr<IEnumMoniker> monikers;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              devices.OutVoid())) ||
      devices->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, monikers.Out(), 0) != S_OK) {
    return std::nullopt;
  }
  return FindListedFilter(monikers.Get(), clsid);
}

}  // namespace znsshot::test

#endif
