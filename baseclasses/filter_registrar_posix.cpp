// filter_registrar_posix.cpp: filters registered as readable keys of the registry files.
//
// HKCR\CLSID\{filter}\Filter                  FriendlyName, Merit, Pins (count)
//   Pin<i>                                    Name, Rendered, Output, ZeroInstancesAllowed,
//                                             ManyInstancesAllowed, ConnectsToFilter, ConnectsToPin,
//                                             MediaTypes (count)
//     MediaType<j>                            MajorType, SubType
// HKCR\CLSID\{legacy filter category}\Instance\{filter}   FriendlyName, CLSID, Merit
//
// The category key mirrors where Windows lists the same filters, so a host enumerates the
// Instance subkeys to find every registered filter. Identifiers are written in registry form.
#include <string>

#include "baseclasses/filter_registrar.h"
#include "baseclasses/registry_key.h"
#include "baseclasses/text_conversion.h"
#include "platform/dshow.h"
#include "platform/guid_text.h"

namespace {

std::string FilterKeyPath(REFCLSID clsid) {
  return "CLSID\\" + PlatformGuidToString(clsid) + "\\Filter";
}

std::string CategoryEntryPath(REFCLSID clsid) {
  return "CLSID\\" + PlatformGuidToString(CLSID_LegacyAmFilterCategory) + "\\Instance\\" +
         PlatformGuidToString(clsid);
}

std::string TextOf(const WCHAR* text) {
  return text ? NarrowText(text) : std::string();
}
std::string TextOf(const CLSID* clsid) {
  return PlatformGuidToString(clsid ? *clsid : GUID_NULL);
}

HRESULT WriteMediaType(HKEY pinKey, UINT index, const AMOVIESETUP_MEDIATYPE& type) {
  RegistryKey key;
  HRESULT hr = key.Create(pinKey, "MediaType" + std::to_string(index));
  if (SUCCEEDED(hr)) hr = key.SetString("MajorType", TextOf(type.clsMajorType));
  if (SUCCEEDED(hr)) hr = key.SetString("SubType", TextOf(type.clsMinorType));
  return hr;
}

HRESULT WritePin(HKEY filterKey, UINT index, const AMOVIESETUP_PIN& pin) {
  RegistryKey key;
  HRESULT hr = key.Create(filterKey, "Pin" + std::to_string(index));
  if (SUCCEEDED(hr)) hr = key.SetString("Name", TextOf(pin.strName));
  if (SUCCEEDED(hr)) hr = key.SetDword("Rendered", pin.bRendered ? 1 : 0);
  if (SUCCEEDED(hr)) hr = key.SetDword("Output", pin.bOutput ? 1 : 0);
  if (SUCCEEDED(hr)) hr = key.SetDword("ZeroInstancesAllowed", pin.bZero ? 1 : 0);
  if (SUCCEEDED(hr)) hr = key.SetDword("ManyInstancesAllowed", pin.bMany ? 1 : 0);
  if (SUCCEEDED(hr)) hr = key.SetString("ConnectsToFilter", TextOf(pin.clsConnectsToFilter));
  if (SUCCEEDED(hr)) hr = key.SetString("ConnectsToPin", TextOf(pin.strConnectsToPin));
  if (SUCCEEDED(hr)) hr = key.SetDword("MediaTypes", pin.nMediaTypes);
  for (UINT i = 0; SUCCEEDED(hr) && i < pin.nMediaTypes; ++i)
    hr = WriteMediaType(key.get(), i, pin.lpMediaType[i]);
  return hr;
}

// The whole registration is one change of the hive: concurrent registrations neither delete keys
// under each other nor show a reader a filter half registered.
class RegistryFileRegistrar final : public FilterRegistrar {
 public:
  ~RegistryFileRegistrar() override {
    if (m_bBatchOpen) PlatformRegistryEndBatch(FALSE);
  }

  HRESULT Open() {
    HRESULT hr = HResultFromStatus(PlatformRegistryBeginBatch(HKEY_CLASSES_ROOT));
    m_bBatchOpen = SUCCEEDED(hr);
    return hr;
  }

  HRESULT Commit() override {
    if (!m_bBatchOpen) return E_UNEXPECTED;
    m_bBatchOpen = false;
    return HResultFromStatus(PlatformRegistryEndBatch(TRUE));
  }

  HRESULT Register(REFCLSID clsid, const AMOVIESETUP_FILTER& setup) override {
    // A new registration replaces the old one whole, so pins that are gone do not linger.
    HRESULT hr = Unregister(clsid);
    if (FAILED(hr)) return hr;

    std::string name = TextOf(setup.strName);
    RegistryKey filter;
    hr = filter.Create(HKEY_CLASSES_ROOT, FilterKeyPath(clsid));
    if (SUCCEEDED(hr)) hr = filter.SetString("FriendlyName", name);
    if (SUCCEEDED(hr)) hr = filter.SetDword("Merit", setup.dwMerit);
    if (SUCCEEDED(hr)) hr = filter.SetDword("Pins", setup.nPins);
    for (UINT i = 0; SUCCEEDED(hr) && i < setup.nPins; ++i) hr = WritePin(filter.get(), i, setup.lpPin[i]);
    if (FAILED(hr)) return hr;

    RegistryKey entry;
    hr = entry.Create(HKEY_CLASSES_ROOT, CategoryEntryPath(clsid));
    if (SUCCEEDED(hr)) hr = entry.SetString("FriendlyName", name);
    if (SUCCEEDED(hr)) hr = entry.SetString("CLSID", PlatformGuidToString(clsid));
    if (SUCCEEDED(hr)) hr = entry.SetDword("Merit", setup.dwMerit);
    return hr;
  }

  HRESULT Unregister(REFCLSID clsid) override {
    HRESULT hr = DeleteKeyTree(HKEY_CLASSES_ROOT, CategoryEntryPath(clsid));
    HRESULT hrFilter = DeleteKeyTree(HKEY_CLASSES_ROOT, FilterKeyPath(clsid));
    return FAILED(hr) ? hr : hrFilter;
  }

 private:
  bool m_bBatchOpen = false;
};

}  // namespace

std::unique_ptr<FilterRegistrar> OpenFilterRegistrar(HRESULT* phr) {
  auto registrar = std::make_unique<RegistryFileRegistrar>();
  *phr = registrar->Open();
  if (FAILED(*phr)) return nullptr;
  return registrar;
}
