// kept_frame_format_test.cpp: a kept frame that nothing refreshed across a format change (pool
// mode; classic mode while a series waits for its time) is still pictured in the format it was
// captured in, by each request that takes the kept frame.
#include <gtest/gtest.h>

#include <functional>

#include "filter_graph.h"
#include "support/expected_picture.h"

namespace znsshot::test {
namespace {

// Checks that a kept frame carries its own format with it. KeepAcrossFormatChange stores a frame,
// blocks its refresh by pool mode or by a series not yet due, and then pushes a sample of another
// size. Each request in kRequests must afterwards match a picture computed from the old frame at
// the old size. The picture size, 12 x 6, equals neither 16 x 8 nor 8 x 4, so every case has to
// scale and a wrong source size shows.
constexpr LONG kPictureWidth = 12;
constexpr LONG kPictureHeight = 6;

struct Size {
  LONG width, height;
};

struct Request {
  const char* name;
  int bytesPerPixel;
  Rows rows;
  std::function<HRESULT(IZNSShot4*, BITMAP*)> call;
};

const Request kRequests[] = {
    {"SnapShot", 3, Rows::kBottomFirst,
     [](IZNSShot4* shot, BITMAP* bitmap) {
       // Goes down to the filter class and up again to IZNSShot2 to reach that interface's
       // SnapShot; the static casts hold only while the pointer really comes from a ZNSShot.
       return static_cast<IZNSShot2*>(static_cast<ZNSShot*>(shot))
           ->SnapShot(bitmap, kPictureWidth, kPictureHeight);
     }},
    {"SnapShot2", 3, Rows::kBottomFirst,
     [](IZNSShot4* shot, BITMAP* bitmap) {
       return shot->SnapShot2(bitmap, kPictureWidth, kPictureHeight, -1);
     }},
    {"SnapShot3", 4, Rows::kTopFirst,
     [](IZNSShot4* shot, BITMAP* bitmap) { return shot->SnapShot3(bitmap, -1); }},
};

void IgnorePicture(BITMAP*, REFERENCE_TIME, DWORD) {}

enum class Keeper { kPoolMode, kSeriesPending };

// Keeps a frame of `kept`, then lets a sample of `changed` bring its format with nothing
// refreshing the kept frame.
void KeepAcrossFormatChange(FilterGraph& graph, Keeper keeper, Size kept, Size changed,
                            const std::vector<BYTE>& frame) {
  IZNSShot4* shot = graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(graph.source()->Push(frame, 0, 1000), S_OK);
  if (keeper == Keeper::kPoolMode) {
    // The switch comes after the frame was kept in classic mode: the next sample belongs to pool
    // mode and leaves the kept frame as it is.
    ASSERT_NE(graph.As<IZNSShot4>(IID_IZNSShot4), nullptr);
  } else {
    // The series is due at 1000000000000, or 100000 seconds in units of 100 ns. The next sample
    // covers 1000 to 2000, so the series stays pending throughout.
    ASSERT_EQ(shot->SnapShotContinue(IgnorePicture, 1000000000000, 1, 1, 0, kPictureWidth, kPictureHeight),
              S_OK);
  }
  const CMediaType changedType = Yuy2Type(changed.width, changed.height);
  ASSERT_EQ(graph.source()->Push(Yuy2Frame(changed.width, changed.height, 9),
                                 SampleOptions{true, 1000, 2000, &changedType}),
            S_OK);
  LONG width = 0, height = 0;
  ASSERT_EQ(graph.As<IZNSShot2>(IID_IZNSShot2)->GetVideoSize(&width, &height), S_OK);
  ASSERT_EQ(width, changed.width);  // the format did change
  ASSERT_EQ(height, changed.height);
}

TEST(KeptFrameFormatTest, KeptFrameIsPicturedInTheFormatItWasCapturedIn) {
  struct Change {
    const char* name;
    Size kept, changed;
  };
  for (Keeper keeper : {Keeper::kPoolMode, Keeper::kSeriesPending}) {
    for (const Change& change : {Change{"Shrinks", {16, 8}, {8, 4}}, Change{"Grows", {8, 4}, {16, 8}}}) {
      for (const Request& request : kRequests) {
        SCOPED_TRACE(testing::Message() << (keeper == Keeper::kPoolMode ? "pool mode" : "series pending")
                                        << ", " << change.name << ", " << request.name);
        FilterGraph graph;
        // Must be set before Start. In the case that grows, the first format needs only 8 x 4 x 2
        // = 64 bytes, and the later sample of 256 would not fit a buffer of that size.
        graph.source()->Pin()->m_buffers.cbBuffer = 16 * 8 * 2;  // room for either format
        graph.Start(Yuy2Type(change.kept.width, change.kept.height));
        const std::vector<BYTE> frame = Yuy2Frame(change.kept.width, change.kept.height, 3);
        KeepAcrossFormatChange(graph, keeper, change.kept, change.changed, frame);
        // A failed ASSERT inside the helper returns from the helper only, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;

        std::vector<BYTE> pixels(kPictureWidth * kPictureHeight * request.bytesPerPixel, 0xCD);
        BITMAP bitmap = {};
        bitmap.bmBits = pixels.data();
        bitmap.bmWidth = kPictureWidth;
        bitmap.bmHeight = kPictureHeight;
        bitmap.bmWidthBytes = kPictureWidth * request.bytesPerPixel;
        bitmap.bmBitsPixel = static_cast<WORD>(request.bytesPerPixel * 8);
        // A negative time, used by the two timed requests, takes the kept frame without waiting
        // for a nearer one.
        ASSERT_EQ(request.call(graph.As<IZNSShot4>(IID_IZNSShot3), &bitmap), S_OK);
        EXPECT_EQ(pixels, ExpectedPicture(frame, change.kept.width, change.kept.height, kPictureWidth,
                                          kPictureHeight, request.bytesPerPixel, request.rows));
      }
    }
  }
}

}  // namespace
}  // namespace znsshot::test
