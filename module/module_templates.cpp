// module_templates.cpp: the module's two classes for the base classes' class factory and
// registration: the filter with its setup data, and its property page.
#include "baseclasses/factory_template.h"
#include "filter/copy_rows.h"
#include "filter/znsshot.h"
#include "module/sshot_property_page.h"
#include "platform/dshow.h"

namespace {

// A null major type and subtype stand for any type: what the pins accept is decided when they
// connect, not in the registry.
const AMOVIESETUP_MEDIATYPE kAnyMediaType = {&MEDIATYPE_NULL, &MEDIASUBTYPE_NULL};

const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, L"", 1, &kAnyMediaType},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, L"", 1, &kAnyMediaType},
};

// Graph building never picks the filter by itself; an application adds it by class identifier.
const AMOVIESETUP_FILTER kFilterSetup = {&CLSID_ZNSShot, L"Zenfor DuzaVoziRAV Filter", MERIT_DO_NOT_USE, 2,
                                         kPins};

}  // namespace

CFactoryTemplate g_Templates[] = {
    {L"Zenfor DuzaVoziRAV Filter", &CLSID_ZNSShot, ZNSShot::CreateInstance, InitCopyRoutines, &kFilterSetup},
    {L"SnapShot Property Page", &CLSID_SShotPropertyPage, CSShotPropertyPage::CreateInstance, nullptr,
     nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
