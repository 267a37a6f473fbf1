// filter_registrar_win32.cpp: filters registered through the system filter mapper, in the legacy
// DirectShow filter category where ICreateDevEnum and IFilterMapper2 find them.
#include "baseclasses/filter_registrar.h"

#include "platform/dshow.h"

namespace {

class MapperRegistrar final : public FilterRegistrar {
 public:
  MapperRegistrar(IFilterMapper2* mapper, bool uninitialize)
      : m_pMapper(mapper), m_bUninitialize(uninitialize) {}
  ~MapperRegistrar() override {
    m_pMapper->Release();
    if (m_bUninitialize) CoUninitialize();
  }

  HRESULT Register(REFCLSID clsid, const AMOVIESETUP_FILTER& setup) override {
    REGFILTER2 filter = {};
    filter.dwVersion = 1;
    filter.dwMerit = setup.dwMerit;
    filter.cPins = setup.nPins;
    filter.rgPins = setup.lpPin;
    return m_pMapper->RegisterFilter(clsid, setup.strName, nullptr, &CLSID_LegacyAmFilterCategory, nullptr,
                                     &filter);
  }

  HRESULT Unregister(REFCLSID clsid) override {
    HRESULT hr = m_pMapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, clsid);
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? S_OK : hr;
  }

 private:
  IFilterMapper2* m_pMapper;
  bool m_bUninitialize;
};

}  // namespace

std::unique_ptr<FilterRegistrar> OpenFilterRegistrar(HRESULT* phr) {
  // A registration tool may have COM running already (S_FALSE), possibly in another apartment
  // (RPC_E_CHANGED_MODE); only a successful call is balanced.
  HRESULT hrInit = CoInitialize(nullptr);
  IFilterMapper2* mapper = nullptr;
  *phr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                          reinterpret_cast<void**>(&mapper));
  if (FAILED(*phr)) {
    if (SUCCEEDED(hrInit)) CoUninitialize();
    return nullptr;
  }
  return std::make_unique<MapperRegistrar>(mapper, SUCCEEDED(hrInit));
}
