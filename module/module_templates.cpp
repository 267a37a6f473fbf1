// module_templates.cpp: the module's classes for the base classes' class factory and registration:
// the filter with its setup data, its property page, and the colour converter with its own.
#include "baseclasses/factory_template.h"
#include "filter/copy_rows.h"
#include "filter/znsshot.h"
#include "module/colour_converter.h"
#include "module/sshot_property_page.h"
#include "platform/dshow.h"
#include "platform/extra_guids.h"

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

// The converter's types, so that graph building finds it between a decoder and the filter.
const AMOVIESETUP_MEDIATYPE kConverterInputTypes[] = {
    {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24}, {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_UYVY},  {&MEDIATYPE_Video, &MEDIASUBTYPE_NV12},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_YV12},  {&MEDIATYPE_Video, &MEDIASUBTYPE_IYUV},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_I420},
};
const AMOVIESETUP_MEDIATYPE kConverterOutputType = {&MEDIATYPE_Video, &MEDIASUBTYPE_YUY2};

const AMOVIESETUP_PIN kConverterPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, L"",
     sizeof(kConverterInputTypes) / sizeof(kConverterInputTypes[0]), kConverterInputTypes},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, L"", 1, &kConverterOutputType},
};

// Below every decoder: tried only when nothing else completes a connection.
const AMOVIESETUP_FILTER kConverterSetup = {&CLSID_ZNSColourConverter, L"Zenfor YUY2 Colour Converter",
                                            MERIT_UNLIKELY, 2, kConverterPins};

}  // namespace

CFactoryTemplate g_Templates[] = {
    {L"Zenfor DuzaVoziRAV Filter", &CLSID_ZNSShot, ZNSShot::CreateInstance, InitCopyRoutines, &kFilterSetup},
    {L"SnapShot Property Page", &CLSID_SShotPropertyPage, CSShotPropertyPage::CreateInstance, nullptr,
     nullptr},
    {L"Zenfor YUY2 Colour Converter", &CLSID_ZNSColourConverter, ZNSColourConverter::CreateInstance, nullptr,
     &kConverterSetup},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
