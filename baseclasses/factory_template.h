// factory_template.h: one creatable class of a module: its name, class identifier, creation function,
// load/unload routine and the filter data that registration writes.
#pragma once

#include "baseclasses/setup_data.h"
#include "platform/com.h"

class CUnknown;

// Makes a new object, aggregated by pUnkOuter when that is not NULL. *phr starts as S_OK; the
// function sets it to a failure code when the object cannot be made or is not usable.
typedef CUnknown* (*LPFNNewCOMObject)(LPUNKNOWN pUnkOuter, HRESULT* phr);

// Runs with TRUE when the module is loaded into a process and with FALSE when it is unloaded.
typedef void (*LPFNInitRoutine)(BOOL bLoading, const CLSID* rclsid);

// A plain aggregate, so that a module's table is constant-initialised and usable from the loader's
// entry point before any of the module's constructors run.
class CFactoryTemplate {
 public:
  const WCHAR* m_Name;
  const CLSID* m_ClsID;
  LPFNNewCOMObject m_lpfnNew;
  LPFNInitRoutine m_lpfnInit;
  const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

  BOOL IsClassID(REFCLSID rclsid) const { return IsEqualGUID(*m_ClsID, rclsid); }
  CUnknown* CreateInstance(LPUNKNOWN pUnkOuter, HRESULT* phr) const { return m_lpfnNew(pUnkOuter, phr); }
};

// Defined by the module that links the base classes: its classes, in any order.
extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;
