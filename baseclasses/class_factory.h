// class_factory.h: the class factory of one template, and the module's DllGetClassObject and
// DllCanUnloadNow over g_Templates.
#pragma once

#include <atomic>

#include "baseclasses/factory_template.h"
#include "baseclasses/unknown.h"

// Counted among the module's live objects while it exists: a caller holding a factory holds code of
// the module. LockServer locks are counted module-wide.
class CClassFactory final : public IClassFactory, public CBaseObject {
 public:
  explicit CClassFactory(const CFactoryTemplate* pTemplate);

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, void** ppv) override;
  STDMETHODIMP LockServer(BOOL fLock) override;

  static BOOL IsLocked() { return s_cLocked.load() > 0; }

 private:
  std::atomic<LONG> m_cRef{0};
  const CFactoryTemplate* m_pTemplate;
  static std::atomic<LONG> s_cLocked;
};

STDAPI DllGetClassObject(REFCLSID rClsID, REFIID riid, void** pv);
STDAPI DllCanUnloadNow();
