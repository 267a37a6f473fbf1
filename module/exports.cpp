// exports.cpp: DllRegisterServer and DllUnregisterServer; DllGetClassObject and DllCanUnloadNow are
// the base classes' own.
#include "baseclasses/registration.h"

STDAPI DllRegisterServer() {
  return AMovieDllRegisterServer2(TRUE);
}

STDAPI DllUnregisterServer() {
  return AMovieDllRegisterServer2(FALSE);
}
