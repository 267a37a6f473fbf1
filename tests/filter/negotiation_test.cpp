// negotiation_test.cpp: ZNSShot's media types: what it accepts and records, what it offers, how it
// sizes the output allocator, and dynamic format changes, through the pins.
#include <gtest/gtest.h>

#include <cstring>

#include "baseclasses/mem_allocator.h"
#include "filter_graph.h"

namespace znsshot::test {
namespace {

// Connects the filter with a chosen YUY2 type, offers it further types by query or attached to a
// sample, and checks what it then reports. Tests spoil or adjust a type by editing its format
// block in place through this cast, which needs a block large enough for a VIDEOINFOHEADER. Frame
// size, frame duration and picture size are read back through three different interfaces, because
// a format change during streaming does not update them all alike. Allocator properties are set on
// the source pin before the graph starts, as they are agreed on while connecting.
VIDEOINFOHEADER* VideoInfo(CMediaType& type) {
  return reinterpret_cast<VIDEOINFOHEADER*>(type.Format());
}

REFERENCE_TIME FrameDuration(FilterGraph& graph) {
  // Starts at -1 so that a call which leaves it unset cannot look like a real duration.
  REFERENCE_TIME duration = -1;
  EXPECT_EQ(graph.As<IZNSShotSetting>(IID_IZNSShotSetting)->GetConfig(0, &duration), S_OK);
  return duration;
}

// The size IZNSShot::SnapShot pictures have: the input's picture width and height.
struct PictureSize {
  LONG width = -1;
  LONG height = -1;
};
PictureSize g_pictureSize;  // a pointer does not fit the DWORD context
void RecordSize(BITMAP* bitmap, DWORD context) {
  if (bitmap) g_pictureSize = {bitmap->bmWidth, bitmap->bmHeight};
}
PictureSize TakePictureSize(FilterGraph& graph) {
  // Cleared first, so if the callback never runs or gets no bitmap the result is -1 x -1 rather
  // than an earlier size. The result is read as soon as SnapShot returns, so callers keep a frame
  // in the buffer beforehand.
  g_pictureSize = {};
  EXPECT_EQ(graph.As<IZNSShot>(IID_IZNSShot)->SnapShot(RecordSize, 0), S_OK);
  return g_pictureSize;
}

TEST(NegotiationTest, AcceptsBottomUpYuy2AndRecordsItsFormat) {
  FilterGraph graph;
  // The height goes in as -480 and is reported as 480: only its magnitude is recorded.
  graph.Start(Yuy2Type(640, -480, 333667));
  LONG width = 0, height = 0;
  ASSERT_EQ(graph.As<IZNSShot2>(IID_IZNSShot2)->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(FrameDuration(graph), 333667);

  // The work buffer is 640 x 480 x 3: a picture at the frame's own size can be made from it.
  ASSERT_EQ(graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(graph.source()->Push(Yuy2Frame(640, 480, 1), 0, 333667), S_OK);
  std::vector<BYTE> pixels(640 * 480 * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  EXPECT_EQ(graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, 640, 480), S_OK);
  EXPECT_EQ(bitmap.bmWidthBytes, 640 * 3);
}

TEST(NegotiationTest, RefusesTypesItCannotUseAndKeepsTheRecordedOne) {
  struct Case {
    const char* name;
    void (*spoil)(CMediaType&);
  };
  // Each entry breaks one property of an otherwise acceptable type. A VIDEOINFOHEADER takes 88
  // bytes, so the 87-byte block is one short.
  const Case cases[] = {
      {"RGB24 subtype", [](CMediaType& t) { t.SetSubtype(&MEDIASUBTYPE_RGB24); }},
      {"87-byte block", [](CMediaType& t) { t.ReallocFormatBuffer(87); }},
      {"no block", [](CMediaType& t) { t.ResetFormatBuffer(); }},
      {"width 0", [](CMediaType& t) { VideoInfo(t)->bmiHeader.biWidth = 0; }},
      {"height 0", [](CMediaType& t) { VideoInfo(t)->bmiHeader.biHeight = 0; }},
      {"image size 0", [](CMediaType& t) { VideoInfo(t)->bmiHeader.biSizeImage = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterGraph graph;
    graph.Start(Yuy2Type(64, 32, 400000));
    // Differs from the connected type in width, height and duration, so anything recorded from a
    // refused type would show up in the checks below.
    CMediaType refused = Yuy2Type(128, 96, 200000);
    c.spoil(refused);
    EXPECT_EQ(graph.FilterInput()->QueryAccept(&refused), S_FALSE);
    LONG width = 0, height = 0;
    graph.As<IZNSShot2>(IID_IZNSShot2)->GetVideoSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(FrameDuration(graph), 400000);
  }
}

TEST(NegotiationTest, FrameTimeOfZeroKeepsThePreviousDuration) {
  FilterGraph graph;
  graph.Start(Yuy2Type(64, 32, 400000));
  CMediaType noFrameTime = Yuy2Type(32, 16, 0);
  // Asking is enough to record a type, without reconnecting. A frame time of 0 must not overwrite
  // the 400000 already held.
  EXPECT_EQ(graph.FilterInput()->QueryAccept(&noFrameTime), S_OK);
  EXPECT_EQ(FrameDuration(graph), 400000);
}

TEST(NegotiationTest, OffersExactlyTheInputType) {
  FilterGraph graph;
  const CMediaType input = Yuy2Type(64, 32);
  graph.Start(input);
  CMediaType offered;
  EXPECT_EQ(graph.filter()->GetMediaType(0, &offered), S_OK);
  EXPECT_TRUE(offered == input);
  EXPECT_EQ(graph.filter()->GetMediaType(1, &offered), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(graph.filter()->GetMediaType(-1, &offered), E_INVALIDARG);
  AM_MEDIA_TYPE output = {};
  ASSERT_EQ(graph.FilterOutput()->ConnectionMediaType(&output), S_OK);
  EXPECT_TRUE(CMediaType(output) == input);
  // ConnectionMediaType gives the caller its own format block, which has to be freed. The
  // comparison above worked on a separate copy.
  FreeMediaType(output);
  // Every output type passes CheckTransform, an RGB32 one for a YUY2 input too.
  CMediaType rgb32 = Yuy2Type(64, 32);
  rgb32.SetSubtype(&MEDIASUBTYPE_RGB32);
  EXPECT_EQ(graph.filter()->CheckTransform(&input, &rgb32), S_OK);
  EXPECT_EQ(graph.filter()->CheckTransform(&input, nullptr), E_POINTER);
}

// Grants at most three buffers, whatever is asked.
class ThreeBufferAllocator : public CMemAllocator {
 public:
  ThreeBufferAllocator(HRESULT* phr) : CMemAllocator(TEXT("three buffers"), nullptr, phr) {}
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
    // Capping a copy leaves the caller's request as it was, so the test can still see that 4
    // buffers were asked for.
    ALLOCATOR_PROPERTIES capped = *request;
    capped.cBuffers = std::min<LONG>(capped.cBuffers, 3);
    return CMemAllocator::SetProperties(&capped, actual);
  }
};

TEST(NegotiationTest, OutputAllocatorGetsTheUpstreamProperties) {
  FilterGraph graph;
  // Must be set before Start. A 640 x 480 YUY2 frame takes 640 * 480 * 2 = 614400 bytes.
  graph.source()->Pin()->m_buffers = {4, 614400, 16, 0};
  graph.Start(Yuy2Type(640, 480));
  IMemAllocator* output = static_cast<CBaseOutputPin*>(graph.filter()->GetPin(1))->Allocator();
  ASSERT_NE(output, nullptr);
  ALLOCATOR_PROPERTIES granted = {};
  ASSERT_EQ(output->GetProperties(&granted), S_OK);
  EXPECT_EQ(granted.cBuffers, 4);
  EXPECT_EQ(granted.cbBuffer, 614400);
  EXPECT_EQ(granted.cbAlign, 16);
  EXPECT_EQ(granted.cbPrefix, 0);

  HRESULT hr = S_OK;
  auto* refusing = new ThreeBufferAllocator(&hr);
  refusing->NonDelegatingAddRef();
  ALLOCATOR_PROPERTIES request = {};
  // The zeroed request is filled from the input's allocator with 4 buffers, the allocator grants
  // min(4, 3) = 3, and getting fewer than asked for is a failure.
  EXPECT_EQ(graph.filter()->DecideBufferSize(refusing, &request), E_FAIL);
  EXPECT_EQ(request.cBuffers, 4);
  refusing->NonDelegatingRelease();
  EXPECT_EQ(graph.filter()->DecideBufferSize(nullptr, &request), E_POINTER);
}

TEST(NegotiationTest, UnconnectedInputHasNoAllocatorToCopy) {
  FilterGraph graph;
  ALLOCATOR_PROPERTIES request = {};
  // The allocator is null here too, yet the result is not E_POINTER as with a connected input: the
  // missing input connection is noticed first.
  EXPECT_EQ(graph.filter()->DecideBufferSize(nullptr, &request), E_UNEXPECTED);
}

TEST(NegotiationTest, DynamicFormatChangeFollowsTheTargetRectangle) {
  FilterGraph graph;
  // The buffers are sized for the later, wider format: 768 * 480 * 2 = 737280 bytes, where the
  // connected type needs only 614400.
  graph.source()->Pin()->m_buffers = {2, 768 * 480 * 2, 1, 0};
  graph.Start(Yuy2Type(640, 480, 333667));
  CMediaType changed = Yuy2Type(768, 480, 166833);
  // Only 720 of the 768 columns are in the target, which lets the checks tell the frame width from
  // the picture width.
  VideoInfo(changed)->rcTarget = {0, 0, 720, 480};
  SampleOptions options{true, 0, 333667, &changed};
  ASSERT_EQ(graph.source()->Push(Yuy2Frame(768, 480, 2), options), S_OK);

  LONG width = 0, height = 0;
  graph.As<IZNSShot2>(IID_IZNSShot2)->GetVideoSize(&width, &height);
  EXPECT_EQ(width, 768);
  EXPECT_EQ(height, 480);
  // Both pins take the new type: the output sample carries it on to the sink.
  for (IPin* pin : {graph.FilterInput(), graph.FilterOutput()}) {
    AM_MEDIA_TYPE connection = {};
    ASSERT_EQ(pin->ConnectionMediaType(&connection), S_OK);
    EXPECT_TRUE(CMediaType(connection) == changed);
    FreeMediaType(connection);
  }

  // IZNSShot::SnapShot takes the target rectangle's size; the frame duration stays the connection's.
  graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE);
  // This sample carries no type of its own, so the picture made from it shows that the changed
  // format stays in force. It is also the first one pushed with the keep buffer on.
  ASSERT_EQ(graph.source()->Push(Yuy2Frame(768, 480, 3), 333667, 667334), S_OK);
  const PictureSize size = TakePictureSize(graph);
  EXPECT_EQ(size.width, 720);
  EXPECT_EQ(size.height, 480);
  EXPECT_EQ(FrameDuration(graph), 333667);
}

TEST(NegotiationTest, DynamicFormatChangeWithoutTargetKeepsThePictureSize) {
  FilterGraph graph;
  graph.source()->Pin()->m_buffers = {2, 768 * 480 * 2, 1, 0};
  graph.Start(Yuy2Type(640, 480, 333667));
  CMediaType changed = Yuy2Type(768, 480, 166833);
  ASSERT_TRUE(IsRectEmpty(&VideoInfo(changed)->rcTarget));
  // Switched on before the push, so the sample that changes the format is also the one the picture
  // is made from.
  graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE);
  ASSERT_EQ(graph.source()->Push(Yuy2Frame(768, 480, 2), SampleOptions{true, 0, 333667, &changed}), S_OK);

  LONG width = 0, height = 0;
  graph.As<IZNSShot2>(IID_IZNSShot2)->GetVideoSize(&width, &height);
  EXPECT_EQ(width, 768) << "the frame format follows";
  const PictureSize size = TakePictureSize(graph);
  EXPECT_EQ(size.width, 640) << "the picture size does not";
  EXPECT_EQ(size.height, 480);
  EXPECT_EQ(FrameDuration(graph), 333667);
}

}  // namespace
}  // namespace znsshot::test
