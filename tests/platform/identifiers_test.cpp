// identifiers_test.cpp: published identifier values, record layouts and result codes of the COM and
// DirectShow declarations. On Windows the same table checks mingw-w64's SDK, so both targets agree.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "defined_guid.h"
#include "platform/dshow.h"
#include "platform/extra_guids.h"
#include "platform/guid_text.h"

namespace {

// Compares GUIDs, result codes and other constants from the platform headers with values spelled
// out here, and pins record layouts at compile time. IDENTIFIER and CODE turn one spelling of a
// name into both the row's label and its actual value, so the two cannot drift apart. The tests
// walk the tables with EXPECT, so one run reports each differing row, while a wrong layout stops
// the build. The GUID rows are compared as text from PlatformGuidToString, so a fault in that
// function shows up here too.
struct PublishedIdentifier {
  // Printed beside a failed comparison; it takes no part in the comparison itself.
  const char* name;
  // An address rather than a copy: the row can be built before the GUID it points to is read, and
  // each listed name must be an object the linker can find.
  const GUID* value;
  // Compared character by character, so it must be braced, hyphenated and in upper case, the form
  // PlatformGuidToString writes.
  const char* text;
};

// The # operator takes the argument as written, so a name that is itself a macro keeps its own
// label while & applies to whatever it expands to. The argument must therefore end up as a GUID
// object with an address, not a temporary.
#define IDENTIFIER(name, text) \
  { #name, &name, text }

// Repeated values are expected, since several names stand for the null GUID. Neighbours can differ
// in a single digit, as RGB565 (7B), RGB555 (7C), RGB24 (7D) and RGB32 (7E) do, so copy a new
// row's text whole. The YUY2 subtype shows how a four-character code becomes Data1: its bytes 59
// 55 59 32 are read as a little-endian number, giving 32595559.
const PublishedIdentifier kIdentifiers[] = {
    IDENTIFIER(GUID_NULL, "{00000000-0000-0000-0000-000000000000}"),
    IDENTIFIER(IID_NULL, "{00000000-0000-0000-0000-000000000000}"),
    IDENTIFIER(IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"),
    IDENTIFIER(IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}"),
    IDENTIFIER(IID_IDispatch, "{00020400-0000-0000-C000-000000000046}"),
    IDENTIFIER(IID_IPersist, "{0000010C-0000-0000-C000-000000000046}"),
    IDENTIFIER(IID_ISpecifyPropertyPages, "{B196B28B-BAB4-101A-B69C-00AA00341D07}"),
    IDENTIFIER(IID_IPropertyPageSite, "{B196B28C-BAB4-101A-B69C-00AA00341D07}"),
    IDENTIFIER(IID_IPropertyPage, "{B196B28D-BAB4-101A-B69C-00AA00341D07}"),
    IDENTIFIER(IID_IMediaFilter, "{56A86899-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IBaseFilter, "{56A86895-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IPin, "{56A86891-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IEnumPins, "{56A86892-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IEnumMediaTypes, "{89C31040-846B-11CE-97D3-00AA0055595A}"),
    IDENTIFIER(IID_IEnumFilters, "{56A86893-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IMemInputPin, "{56A8689D-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IMemAllocator, "{56A8689C-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IMemAllocatorCallbackTemp, "{379A0CF0-C1DE-11D2-ABF5-00A0C905F375}"),
    IDENTIFIER(IID_IMemAllocatorNotifyCallbackTemp, "{92980B30-C1DE-11D2-ABF5-00A0C905F375}"),
    IDENTIFIER(IID_IMediaSample, "{56A8689A-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IMediaSample2, "{36B73884-C2C8-11CF-8B46-00805F6CEF60}"),
    IDENTIFIER(IID_IReferenceClock, "{56A86897-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IFilterGraph, "{56A8689F-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IGraphBuilder, "{56A868A9-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IMediaEventSink, "{56A868A2-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IMediaSeeking, "{36B73880-C2C8-11CF-8B46-00805F6CEF60}"),
    IDENTIFIER(IID_IMediaPosition, "{56A868B2-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IQualityControl, "{56A868A5-0AD4-11CE-B03A-0020AF0BA770}"),
    IDENTIFIER(IID_IAMovieSetup, "{A3D8CEC0-7E5A-11CF-BBC5-00805F6CEF20}"),
    IDENTIFIER(IID_IAMFilterMiscFlags, "{2DD74950-A890-11D1-ABE8-00A0C905F375}"),
    IDENTIFIER(IID_IFilterMapper2, "{B79BB0B0-33C1-11D1-ABE1-00A0C905F375}"),
    IDENTIFIER(MEDIATYPE_NULL, "{00000000-0000-0000-0000-000000000000}"),
    IDENTIFIER(MEDIASUBTYPE_NULL, "{00000000-0000-0000-0000-000000000000}"),
    IDENTIFIER(MEDIATYPE_Video, "{73646976-0000-0010-8000-00AA00389B71}"),
    IDENTIFIER(MEDIASUBTYPE_YUY2, "{32595559-0000-0010-8000-00AA00389B71}"),
    IDENTIFIER(MEDIASUBTYPE_UYVY, "{59565955-0000-0010-8000-00AA00389B71}"),
    IDENTIFIER(MEDIASUBTYPE_RGB24, "{E436EB7D-524F-11CE-9F53-0020AF0BA770}"),
    IDENTIFIER(MEDIASUBTYPE_RGB32, "{E436EB7E-524F-11CE-9F53-0020AF0BA770}"),
    IDENTIFIER(MEDIASUBTYPE_ARGB32, "{773C9AC0-3274-11D0-B724-00AA006C1A01}"),
    IDENTIFIER(MEDIASUBTYPE_RGB565, "{E436EB7B-524F-11CE-9F53-0020AF0BA770}"),
    IDENTIFIER(MEDIASUBTYPE_RGB555, "{E436EB7C-524F-11CE-9F53-0020AF0BA770}"),
    IDENTIFIER(FORMAT_VideoInfo, "{05589F80-C356-11CE-BF01-00AA0055595A}"),
    IDENTIFIER(FORMAT_VideoInfo2, "{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}"),
    IDENTIFIER(FORMAT_None, "{0F6417D6-C318-11D0-A43F-00A0C9223196}"),
    IDENTIFIER(TIME_FORMAT_NONE, "{00000000-0000-0000-0000-000000000000}"),
    IDENTIFIER(TIME_FORMAT_FRAME, "{7B785570-8C82-11CF-BC0C-00AA00AC74F6}"),
    IDENTIFIER(TIME_FORMAT_MEDIA_TIME, "{7B785574-8C82-11CF-BC0C-00AA00AC74F6}"),
    IDENTIFIER(CLSID_FilterGraph, "{E436EBB3-524F-11CE-9F53-0020AF0BA770}"),
    IDENTIFIER(CLSID_FilterMapper2, "{CDA42200-BD88-11D0-BD4E-00A0C911CE86}"),
    IDENTIFIER(CLSID_LegacyAmFilterCategory, "{083863F1-70DE-11D0-BD40-00A0C911CE86}"),
    IDENTIFIER(CLSID_MemoryAllocator, "{1E651CC0-B199-11D0-8212-00C04FC32C45}"),
    IDENTIFIER(CLSID_SystemClock, "{E436EBB1-524F-11CE-9F53-0020AF0BA770}"),
    IDENTIFIER(CLSID_NullRenderer, "{C1F400A4-3F08-11D3-9F0B-006008039E37}"),
    // Instantiated by the tests themselves (defined_guids.cpp).
    IDENTIFIER(IID_DefinedByTests, "{9A3C58E1-2B7D-4E60-815F-0C6D3E92A417}"),
};

#undef IDENTIFIER

// Needs no fixture or COM start-up, because it only reads constant objects.
TEST(PublishedIdentifiers, HaveTheirPublishedValues) {
  for (const PublishedIdentifier& id : kIdentifiers) {
    // The GUID is read here, at run time, through the pointer stored in the row.
    EXPECT_EQ(PlatformGuidToString(*id.value), id.text) << id.name;
  }
}

// One row type for signed HRESULTs, unsigned flags and enumerators: long long holds the values of
// all of them without loss.
struct PublishedCode {
  const char* name;
  // What the included headers define. A negative HRESULT stays negative when widened, so E_FAIL is
  // held as -2147467259.
  long long value;
  // The expected number, typed by hand in the table; it must have the same sign as the value
  // beside it.
  long long published;
};

// Both sides are widened, so their signedness before widening matters. A bare 0x80004005 is an
// unsigned literal and would become 2147500037, which never equals E_FAIL's -2147467259; failure
// codes therefore need the inner cast to HRESULT. Codes with a clear top bit, such as
// VFW_S_CANT_CUE, can do without it.
#define CODE(name, published) \
  { #name, static_cast < long long>(name), static_cast < long long>(published) }

// Result codes compare as HRESULTs (32-bit signed); the other constants as plain numbers.
const PublishedCode kResultCodes[] = {
    CODE(S_OK, 0x00000000),
    CODE(S_FALSE, 0x00000001),
    CODE(E_NOTIMPL, static_cast<HRESULT>(0x80004001)),
    CODE(E_NOINTERFACE, static_cast<HRESULT>(0x80004002)),
    CODE(E_POINTER, static_cast<HRESULT>(0x80004003)),
    CODE(E_FAIL, static_cast<HRESULT>(0x80004005)),
    CODE(E_UNEXPECTED, static_cast<HRESULT>(0x8000FFFF)),
    CODE(E_OUTOFMEMORY, static_cast<HRESULT>(0x8007000E)),
    CODE(E_INVALIDARG, static_cast<HRESULT>(0x80070057)),
    CODE(CLASS_E_NOAGGREGATION, static_cast<HRESULT>(0x80040110)),
    CODE(CLASS_E_CLASSNOTAVAILABLE, static_cast<HRESULT>(0x80040111)),
    CODE(REGDB_E_CLASSNOTREG, static_cast<HRESULT>(0x80040154)),
    CODE(CO_E_NOTINITIALIZED, static_cast<HRESULT>(0x800401F0)),
    CODE(CO_E_CLASSSTRING, static_cast<HRESULT>(0x800401F3)),
    CODE(RPC_E_CHANGED_MODE, static_cast<HRESULT>(0x80010106)),
    CODE(VFW_S_NO_MORE_ITEMS, 0x00040103),
    CODE(VFW_S_STATE_INTERMEDIATE, 0x00040237),
    CODE(VFW_S_CANT_CUE, 0x00040268),
    CODE(VFW_E_INVALIDMEDIATYPE, static_cast<HRESULT>(0x80040200)),
    CODE(VFW_E_INVALIDSUBTYPE, static_cast<HRESULT>(0x80040201)),
    CODE(VFW_E_NEED_OWNER, static_cast<HRESULT>(0x80040202)),
    CODE(VFW_E_ENUM_OUT_OF_SYNC, static_cast<HRESULT>(0x80040203)),
    CODE(VFW_E_ALREADY_CONNECTED, static_cast<HRESULT>(0x80040204)),
    CODE(VFW_E_FILTER_ACTIVE, static_cast<HRESULT>(0x80040205)),
    CODE(VFW_E_NO_TYPES, static_cast<HRESULT>(0x80040206)),
    CODE(VFW_E_NO_ACCEPTABLE_TYPES, static_cast<HRESULT>(0x80040207)),
    CODE(VFW_E_INVALID_DIRECTION, static_cast<HRESULT>(0x80040208)),
    CODE(VFW_E_NOT_CONNECTED, static_cast<HRESULT>(0x80040209)),
    CODE(VFW_E_NO_ALLOCATOR, static_cast<HRESULT>(0x8004020A)),
    CODE(VFW_E_RUNTIME_ERROR, static_cast<HRESULT>(0x8004020B)),
    CODE(VFW_E_BUFFER_NOTSET, static_cast<HRESULT>(0x8004020C)),
    CODE(VFW_E_BUFFER_OVERFLOW, static_cast<HRESULT>(0x8004020D)),
    CODE(VFW_E_BADALIGN, static_cast<HRESULT>(0x8004020E)),
    CODE(VFW_E_ALREADY_COMMITTED, static_cast<HRESULT>(0x8004020F)),
    CODE(VFW_E_BUFFERS_OUTSTANDING, static_cast<HRESULT>(0x80040210)),
    CODE(VFW_E_NOT_COMMITTED, static_cast<HRESULT>(0x80040211)),
    CODE(VFW_E_SIZENOTSET, static_cast<HRESULT>(0x80040212)),
    CODE(VFW_E_NO_CLOCK, static_cast<HRESULT>(0x80040213)),
    CODE(VFW_E_NO_SINK, static_cast<HRESULT>(0x80040214)),
    CODE(VFW_E_NO_INTERFACE, static_cast<HRESULT>(0x80040215)),
    CODE(VFW_E_NOT_FOUND, static_cast<HRESULT>(0x80040216)),
    CODE(VFW_E_CANNOT_CONNECT, static_cast<HRESULT>(0x80040217)),
    CODE(VFW_E_CANNOT_RENDER, static_cast<HRESULT>(0x80040218)),
    CODE(VFW_E_CHANGING_FORMAT, static_cast<HRESULT>(0x80040219)),
    CODE(VFW_E_NOT_SAMPLE_CONNECTION, static_cast<HRESULT>(0x8004021C)),
    CODE(VFW_E_STATE_CHANGED, static_cast<HRESULT>(0x80040223)),
    CODE(VFW_E_NOT_STOPPED, static_cast<HRESULT>(0x80040224)),
    CODE(VFW_E_NOT_PAUSED, static_cast<HRESULT>(0x80040225)),
    CODE(VFW_E_NOT_RUNNING, static_cast<HRESULT>(0x80040226)),
    CODE(VFW_E_WRONG_STATE, static_cast<HRESULT>(0x80040227)),
    CODE(VFW_E_START_TIME_AFTER_END, static_cast<HRESULT>(0x80040228)),
    CODE(VFW_E_INVALID_RECT, static_cast<HRESULT>(0x80040229)),
    CODE(VFW_E_TYPE_NOT_ACCEPTED, static_cast<HRESULT>(0x8004022A)),
    CODE(VFW_E_SAMPLE_REJECTED, static_cast<HRESULT>(0x8004022B)),
    CODE(VFW_E_SAMPLE_REJECTED_EOS, static_cast<HRESULT>(0x8004022C)),
    CODE(VFW_E_DUPLICATE_NAME, static_cast<HRESULT>(0x8004022D)),
    CODE(VFW_E_TIMEOUT, static_cast<HRESULT>(0x8004022E)),
    CODE(VFW_E_ENUM_OUT_OF_RANGE, static_cast<HRESULT>(0x80040230)),
    CODE(VFW_E_CIRCULAR_GRAPH, static_cast<HRESULT>(0x80040231)),
    CODE(VFW_E_TIME_ALREADY_PASSED, static_cast<HRESULT>(0x80040233)),
    CODE(VFW_E_INVALID_CLSID, static_cast<HRESULT>(0x80040247)),
    CODE(VFW_E_INVALID_MEDIA_TYPE, static_cast<HRESULT>(0x80040248)),
    CODE(VFW_E_SAMPLE_TIME_NOT_SET, static_cast<HRESULT>(0x80040249)),
    CODE(VFW_E_MEDIA_TIME_NOT_SET, static_cast<HRESULT>(0x80040251)),
    CODE(VFW_E_NO_TIME_FORMAT_SET, static_cast<HRESULT>(0x80040252)),
    CODE(VFW_E_NOT_IN_GRAPH, static_cast<HRESULT>(0x8004025F)),
    CODE(VFW_E_NO_TIME_FORMAT, static_cast<HRESULT>(0x80040261)),
    CODE(VFW_E_READ_ONLY, static_cast<HRESULT>(0x80040262)),
    CODE(VFW_E_BUFFER_UNDERFLOW, static_cast<HRESULT>(0x80040264)),
    CODE(VFW_E_UNSUPPORTED_STREAM, static_cast<HRESULT>(0x80040265)),
    CODE(VFW_E_NO_TRANSPORT, static_cast<HRESULT>(0x80040266)),
};

// The numbers here are small and positive, so no HRESULT cast is needed. Equal values in different
// families are no clash, since each family has its own field: 0x1 is both
// AM_SEEKING_AbsolutePositioning and AM_SEEKING_CanSeekAbsolute. Some rows follow from others:
// CLSCTX_ALL, 0x17, is the three CLSCTX rows above it (0x7) plus bit 0x10. CHARS_IN_GUID, 39, is
// 32 digits, 4 hyphens, 2 braces and the terminating null.
const PublishedCode kConstants[] = {
    CODE(EC_COMPLETE, 0x01),
    CODE(EC_USERABORT, 0x02),
    CODE(EC_ERRORABORT, 0x03),
    CODE(EC_REPAINT, 0x05),
    CODE(EC_STREAM_ERROR_STOPPED, 0x06),
    CODE(EC_STREAM_ERROR_STILLPLAYING, 0x07),
    CODE(EC_ERROR_STILLPLAYING, 0x08),
    CODE(EC_VIDEO_SIZE_CHANGED, 0x0A),
    CODE(EC_QUALITY_CHANGE, 0x0B),
    CODE(EC_SHUTTING_DOWN, 0x0C),
    CODE(EC_CLOCK_CHANGED, 0x0D),
    CODE(EC_PAUSED, 0x0E),
    CODE(EC_NEED_RESTART, 0x14),
    CODE(EC_STARVATION, 0x17),
    CODE(EC_END_OF_SEGMENT, 0x1C),
    CODE(EC_SEGMENT_STARTED, 0x1D),
    CODE(EC_LENGTH_CHANGED, 0x1E),
    CODE(EC_STEP_COMPLETE, 0x24),
    CODE(EC_CLOCK_UNSET, 0x51),
    CODE(EC_USER, 0x8000),
    CODE(AM_GBF_PREVFRAMESKIPPED, 1),
    CODE(AM_GBF_NOTASYNCPOINT, 2),
    CODE(AM_GBF_NOWAIT, 4),
    CODE(AM_SAMPLE_SPLICEPOINT, 0x1),
    CODE(AM_SAMPLE_PREROLL, 0x2),
    CODE(AM_SAMPLE_DATADISCONTINUITY, 0x4),
    CODE(AM_SAMPLE_TYPECHANGED, 0x8),
    CODE(AM_SAMPLE_TIMEVALID, 0x10),
    CODE(AM_SAMPLE_TIMEDISCONTINUITY, 0x40),
    CODE(AM_SAMPLE_FLUSH_ON_PAUSE, 0x80),
    CODE(AM_SAMPLE_STOPVALID, 0x100),
    CODE(AM_SAMPLE_ENDOFSTREAM, 0x200),
    CODE(AM_SEEKING_NoPositioning, 0x0),
    CODE(AM_SEEKING_AbsolutePositioning, 0x1),
    CODE(AM_SEEKING_RelativePositioning, 0x2),
    CODE(AM_SEEKING_IncrementalPositioning, 0x3),
    CODE(AM_SEEKING_PositioningBitsMask, 0x3),
    CODE(AM_SEEKING_SeekToKeyFrame, 0x4),
    CODE(AM_SEEKING_ReturnTime, 0x8),
    CODE(AM_SEEKING_Segment, 0x10),
    CODE(AM_SEEKING_NoFlush, 0x20),
    CODE(AM_SEEKING_CanSeekAbsolute, 0x1),
    CODE(AM_SEEKING_CanSeekForwards, 0x2),
    CODE(AM_SEEKING_CanSeekBackwards, 0x4),
    CODE(AM_SEEKING_CanGetCurrentPos, 0x8),
    CODE(AM_SEEKING_CanGetStopPos, 0x10),
    CODE(AM_SEEKING_CanGetDuration, 0x20),
    CODE(AM_SEEKING_CanPlayBackwards, 0x40),
    CODE(AM_SEEKING_CanDoSegments, 0x80),
    CODE(AM_FILTER_MISC_FLAGS_IS_RENDERER, 0x1),
    CODE(AM_FILTER_MISC_FLAGS_IS_SOURCE, 0x2),
    CODE(MERIT_PREFERRED, 0x800000),
    CODE(MERIT_NORMAL, 0x600000),
    CODE(MERIT_UNLIKELY, 0x400000),
    CODE(MERIT_DO_NOT_USE, 0x200000),
    CODE(PINDIR_INPUT, 0),
    CODE(PINDIR_OUTPUT, 1),
    CODE(State_Stopped, 0),
    CODE(State_Paused, 1),
    CODE(State_Running, 2),
    CODE(REG_PINFLAG_B_ZERO, 0x1),
    CODE(REG_PINFLAG_B_RENDERER, 0x2),
    CODE(REG_PINFLAG_B_MANY, 0x4),
    CODE(REG_PINFLAG_B_OUTPUT, 0x8),
    CODE(PROPPAGESTATUS_DIRTY, 0x1),
    CODE(PROPPAGESTATUS_VALIDATE, 0x2),
    CODE(PROPPAGESTATUS_CLEAN, 0x4),
    CODE(CLSCTX_INPROC_SERVER, 0x1),
    CODE(CLSCTX_INPROC_HANDLER, 0x2),
    CODE(CLSCTX_LOCAL_SERVER, 0x4),
    CODE(CLSCTX_ALL, 0x17),
    CODE(COINIT_MULTITHREADED, 0x0),
    CODE(COINIT_APARTMENTTHREADED, 0x2),
    CODE(CHARS_IN_GUID, 39),
    CODE(MAX_PIN_NAME, 128),
    CODE(MAX_FILTER_NAME, 128),
};

#undef CODE

// Kept apart from the flags so that a failure already tells which kind of constant is off.
TEST(PublishedCodes, ResultCodesHaveTheirWindowsValues) {
  for (const PublishedCode& code : kResultCodes) {
    // A mismatch prints both sides in decimal, failures as negative numbers, so the name is what
    // identifies the row.
    EXPECT_EQ(code.value, code.published) << code.name;
  }
}

// Covers enumerators and macros alike, as CODE has already reduced both to plain numbers.
TEST(PublishedCodes, EventCodesAndFlagsHaveTheirWindowsValues) {
  for (const PublishedCode& code : kConstants) {
    EXPECT_EQ(code.value, code.published) << code.name;
  }
}

// Records that cross the interfaces keep the SDK's layout; wide-character arrays scale with the
// target's WCHAR, everything else is the same on both 64-bit targets.
static_assert(sizeof(void*) == 8, "the layouts below are those of the 64-bit targets");
// The offsets below build on this: 4 + 2 + 2 + 8 bytes with no padding, and an alignment of only
// 4.
static_assert(sizeof(GUID) == 16);
// The last member is an 8-byte pointer at 80, so the record ends at 88 with no tail padding.
static_assert(sizeof(AM_MEDIA_TYPE) == 88);
static_assert(offsetof(AM_MEDIA_TYPE, subtype) == 16);
// Two 16-byte GUIDs come first, which puts this at 32.
static_assert(offsetof(AM_MEDIA_TYPE, bFixedSizeSamples) == 32);
// Two 4-byte BOOLs lie between 32 and 40; a one-byte bool in their place would shift the rest of
// the record.
static_assert(offsetof(AM_MEDIA_TYPE, lSampleSize) == 40);
// A GUID needs only 4-byte alignment, so it may start at 44.
static_assert(offsetof(AM_MEDIA_TYPE, formattype) == 44);
// The format GUID ends at 44 + 16 = 60, and the pointer is moved up to the next multiple of 8.
static_assert(offsetof(AM_MEDIA_TYPE, pUnk) == 64);
static_assert(offsetof(AM_MEDIA_TYPE, cbFormat) == 72);
// The 4-byte count at 72 ends at 76, so four bytes of padding come before this pointer.
static_assert(offsetof(AM_MEDIA_TYPE, pbFormat) == 80);
// The 48 bytes before the bitmap header plus its own 40.
static_assert(sizeof(VIDEOINFOHEADER) == 88);
// Two 16-byte rectangles and two 4-byte numbers make 40, already aligned for a 64-bit time.
static_assert(offsetof(VIDEOINFOHEADER, AvgTimePerFrame) == 40);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);
// The bitmap header starts at 72 here: 72 + 40 = 112.
static_assert(sizeof(VIDEOINFOHEADER2) == 112);
// The same offset holds bmiHeader in VIDEOINFOHEADER, so a format block must be read as the
// structure its format type names.
static_assert(offsetof(VIDEOINFOHEADER2, dwInterlaceFlags) == 48);
static_assert(offsetof(VIDEOINFOHEADER2, dwPictAspectRatioX) == 56);
static_assert(offsetof(VIDEOINFOHEADER2, dwControlFlags) == 64);
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
// Four LONGs of 4 bytes. With LONG declared as the native long of 64-bit Linux, which has 8 bytes,
// this would be 32.
static_assert(sizeof(ALLOCATOR_PROPERTIES) == 16);
// The last 4-byte member at 56 ends at 60, and the record is padded to 64 because it contains
// 8-byte members.
static_assert(sizeof(AM_SAMPLE2_PROPERTIES) == 64);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, tStart) == 16);
// A 4-byte stream id follows the two times and ends at 36, so the pointer moves up to 40.
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, pMediaType) == 40);
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, cbBuffer) == 56);
static_assert(sizeof(Quality) == 24);
// A 4-byte enumerator and a 4-byte LONG come first, so the 64-bit time needs no padding.
static_assert(offsetof(Quality, Late) == 8);
static_assert(sizeof(REGPINTYPES) == 16);
static_assert(sizeof(REGFILTERPINS) == 56);
// The name pointer takes 8 bytes and four BOOLs take 16, giving 24.
static_assert(offsetof(REGFILTERPINS, clsConnectsToFilter) == 24);
static_assert(offsetof(REGFILTERPINS, lpMediaType) == 48);
static_assert(sizeof(REGFILTERPINS2) == 48);
static_assert(sizeof(REGFILTER2) == 24);
// The two arms of the union must overlay each other: the count at 8 and the array pointer at 16
// have the same place in this check and the next, whichever arm is filled in.
static_assert(offsetof(REGFILTER2, cPins) == 8 && offsetof(REGFILTER2, rgPins) == 16);
static_assert(offsetof(REGFILTER2, cPins2) == 8 && offsetof(REGFILTER2, rgPins2) == 16);
// A 4-byte count, 4 bytes of padding and a pointer.
static_assert(sizeof(CAUUID) == 16);
static_assert(sizeof(PROPPAGEINFO) == 48);
static_assert(offsetof(PROPPAGEINFO, size) == 16 && offsetof(PROPPAGEINFO, dwHelpContext) == 40);
// The name follows the 4-byte direction directly, at 12; an enumeration of another size would move
// it.
static_assert(offsetof(PIN_INFO, dir) == 8 && offsetof(PIN_INFO, achName) == 12);
// The end of the name is rounded up to a multiple of 8 for the pointer in the record. With a
// 2-byte WCHAR, 12 + 256 + 7 = 275, which rounds down to 272; with a 4-byte one, 12 + 512 + 7 =
// 531 gives 528.
static_assert(sizeof(PIN_INFO) == (12 + MAX_PIN_NAME * sizeof(WCHAR) + 7) / 8 * 8);
// The array is the first member and its size, 256 or 512 bytes, is a multiple of 8, so the pointer
// follows without padding.
static_assert(offsetof(FILTER_INFO, pGraph) == MAX_FILTER_NAME * sizeof(WCHAR));
static_assert(sizeof(FILTER_INFO) == MAX_FILTER_NAME * sizeof(WCHAR) + 8);
// The size alone would also accept an unsigned type. The second half demands a signed one, since
// times before zero must compare as negative.
static_assert(sizeof(REFERENCE_TIME) == 8 && static_cast<REFERENCE_TIME>(-1) < 0);

}  // namespace
