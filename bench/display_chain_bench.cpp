// display_chain_bench.cpp: what the FFmpeg source's display chain costs per 1920 x 1080 frame, as a
// ratio to the swscale-only conversion it replaced (4:2:0 to YUY2, point sampled, into a padded frame,
// rows copied out), each chain timed in rounds alternating with that anchor. Run by hand.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "bench/paired_rounds.h"
#include "host/sources/display_chain.h"
#include "host/sources/ffmpeg_handles.h"

namespace {

using znsshot::sources::DisplayChain;
using znsshot::sources::DisplayPlan;
using znsshot::sources::FrameFreer;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

// Measures five kinds of frame, each pushed through a DisplayChain built from the DisplayPlan that
// describes it, against one fixed swscale conversion. main prepares that anchor first, then the
// cases, then builds, warms up and times one chain after another. Anchor and chains copy their
// rows into the same yuy2 buffer, so both sides pay for the final copy. A chain that cannot be
// built ends the run with exit code 1, after the rows already printed.
constexpr int kWidth = 1920, kHeight = 1080;

// A decoded-looking frame: smooth gradients in every plane, whatever the depth.
Frame MakeFrame(AVPixelFormat format, AVColorSpace matrix, AVColorTransferCharacteristic transfer,
                bool interlaced) {
  Frame frame(av_frame_alloc());
  // Format, width and height must be set before av_frame_get_buffer, which works out the plane
  // sizes from them.
  frame->format = format;
  frame->width = kWidth;
  frame->height = kHeight;
  frame->colorspace = matrix;
  frame->color_range = AVCOL_RANGE_MPEG;
  frame->color_trc = transfer;
  frame->interlaced_frame = interlaced;
  frame->top_field_first = 1;
  av_frame_get_buffer(frame.get(), 0);
  const bool deep = format == AV_PIX_FMT_YUV420P10LE;
  for (int plane = 0; plane < 3; ++plane) {
    // 4:2:0 chroma planes have half the rows and half the columns of luma: 540 rows of 960.
    const int rows = plane == 0 ? kHeight : kHeight / 2, columns = plane == 0 ? kWidth : kWidth / 2;
    for (int y = 0; y < rows; ++y) {
      // Rows are linesize bytes apart, which can be more than the picture's width because of
      // alignment padding.
      uint8_t* row = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane];
      for (int x = 0; x < columns; ++x) {
        // Stays within 64 to 191, inside limited range for luma and chroma. At x 100, y 50, plane
        // 1 it is 64 + 200 % 128 = 136; the 10-bit frame stores 136 * 4 = 544, the same level on
        // its scale.
        const int value = 64 + (x + y + plane * 50) % 128;
        if (deep)
          reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value * 4);
        else
          row[x] = static_cast<uint8_t>(value);
      }
    }
  }
  return frame;
}

// Owns its frame, so a Case can be moved but not copied. The plan has to agree with the frame's
// format and colour tags.
struct Case {
  const char* name;
  Frame frame;
  DisplayPlan plan;
};

}  // namespace

int main() {
  // Two bytes a pixel, 4,147,200 in all. The turned picture, 1080 wide and 1920 high, needs
  // exactly as many, so one buffer serves every case.
  std::vector<uint8_t> yuy2(static_cast<size_t>(kWidth) * 2 * kHeight);
  // The anchor: the source's conversion before the chain.
  Frame bt601 = MakeFrame(AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_TRC_BT709, false);
  std::unique_ptr<SwsContext, znsshot::sources::ScalerFreer> scaler(
      sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_YUYV422,
                     SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr));
  Frame converted(av_frame_alloc());
  converted->format = AV_PIX_FMT_YUYV422;
  converted->width = kWidth;
  converted->height = kHeight;
  av_frame_get_buffer(converted.get(), 0);
  const auto anchor = [&] {
    sws_scale(scaler.get(), bt601->data, bt601->linesize, 0, kHeight, converted->data, converted->linesize);
    av_image_copy_plane(yuy2.data(), kWidth * 2, converted->data[0], converted->linesize[0], kWidth * 2,
                        kHeight);
  };

  // The base plan, which the other cases copy and change only where they differ.
  DisplayPlan plain;
  plain.matrix = AVCOL_SPC_SMPTE170M;
  plain.range = AVCOL_RANGE_MPEG;
  plain.pixelFormat = AV_PIX_FMT_YUV420P;
  plain.width = plain.uprightWidth = kWidth;
  plain.height = plain.uprightHeight = kHeight;
  std::vector<Case> cases;
  cases.push_back({"BT.601 4:2:0 (repack only)",
                   MakeFrame(AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_TRC_BT709, false), plain});
  DisplayPlan hd = plain;
  hd.matrix = AVCOL_SPC_BT709;
  cases.push_back(
      {"BT.709 4:2:0 (matrix)", MakeFrame(AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_TRC_BT709, false), hd});
  DisplayPlan turned = hd;
  turned.turn = true;
  turned.orientation = {1, false};
  // A quarter turn swaps the sides of the picture that comes out; the frame pushed in stays 1920 x
  // 1080.
  turned.width = turned.uprightWidth = kHeight;
  turned.height = turned.uprightHeight = kWidth;
  cases.push_back({"BT.709 4:2:0 turned 90",
                   MakeFrame(AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_TRC_BT709, false), turned});
  // The frame of this case is the only one flagged as interlaced, to go with the plan's
  // deinterlace.
  DisplayPlan woven = hd;
  woven.deinterlace = true;
  cases.push_back({"BT.709 4:2:0 deinterlaced",
                   MakeFrame(AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_TRC_BT709, true), woven});
  DisplayPlan hdr = plain;
  hdr.matrix = AVCOL_SPC_BT2020_NCL;
  hdr.transfer = AVCOL_TRC_SMPTE2084;
  hdr.primaries = AVCOL_PRI_BT2020;
  hdr.toneMap = true;
  // Must match the frame made below, whose samples are 16-bit words rather than bytes.
  hdr.pixelFormat = AV_PIX_FMT_YUV420P10LE;
  cases.push_back({"PQ 10-bit tone mapped",
                   MakeFrame(AV_PIX_FMT_YUV420P10LE, AVCOL_SPC_BT2020_NCL, AVCOL_TRC_SMPTE2084, false), hdr});

  std::printf("| %-30s | %10s | %10s | %6s |\n", "1920x1080 frame to YUY2", "anchor ms", "chain ms", "ratio");
  for (Case& c : cases) {
    std::string error;
    std::unique_ptr<DisplayChain> chain = DisplayChain::Build(c.plan, *c.frame, {1, 25}, &error);
    if (!chain) {
      std::fprintf(stderr, "%s: %s\n", c.name, error.c_str());
      return 1;
    }
    Frame picture(av_frame_alloc());
    int64_t pts = 0;
    // One frame in, one picture out; a deinterlacer's one frame of delay is filled first.
    const auto body = [&] {
      // The same frame goes in every time, so it gets a new, higher timestamp on each push.
      c.frame->pts = pts++;
      chain->Push(c.frame.get());
      // Pulls until no picture is ready, so a push that yields none is fine. The copy takes its
      // size from the picture, as the turned case has other dimensions than the frame.
      while (chain->Pull(picture.get()) == 0) {
        av_image_copy_plane(yuy2.data(), picture->width * 2, picture->data[0], picture->linesize[0],
                            picture->width * 2, picture->height);
      }
    };
    body();
    // Seven rounds of ten calls each, for the anchor and for the chain.
    const znsshot::bench::Paired paired = znsshot::bench::PairedMedians(7, 10, anchor, body);
    // The medians are in microseconds; dividing by 1000 prints milliseconds.
    std::printf("| %-30s | %10.2f | %10.2f | %6.2f |\n", c.name, paired.anchorMicros / 1000,
                paired.micros / 1000, paired.TimeMultiple());
  }
  return 0;
}
