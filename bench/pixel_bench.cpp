// pixel_bench.cpp: the pixel kernels against memcpy, libyuv and swscale, printed as ratios of one run;
// the goals are timed once more with each kernel and its anchor in alternating rounds.
#include <benchmark/benchmark.h>
#include <libyuv.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/paired_rounds.h"
#include "bench/recording_reporter.h"
#include "history/znsshot_buffer.h"
#include "pixel/box_stretch.h"
#include "pixel/picture_repack.h"
#include "pixel/pixel_variants.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_picture.h"
#include "pixel/yuy2_picture_routes.h"
#include "pixel/yuy2_to_argb.h"

namespace {

using bench::Bytes;
using bench::kFrames;
using bench::Size;

Bytes PseudoRandomBytes(size_t count) {
  return bench::PseudoRandomBytes(count, 12345);
}

const Size kScaled[] = {{320, 240}, {160, 120}};

using Body = std::function<void()>;

// Every measured body by name, so that the goals can be timed again in pairs after the table.
std::map<std::string, Body>& Bodies() {
  static std::map<std::string, Body> bodies;
  return bodies;
}

// Each benchmark runs with its own buffers; the table afterwards divides times of the same run.
void Register(const std::string& name, Body body) {
  Bodies()[name] = body;
  benchmark::RegisterBenchmark(name.c_str(),
                               [body](benchmark::State& state) {
                                 for (auto _ : state) body();
                               })
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.3)
      ->UseRealTime();
}

void RegisterConversions(const Size& frame) {
  const std::string size = frame.Name();
  const int w = frame.width, h = frame.height;
  auto src = std::make_shared<Bytes>(PseudoRandomBytes(size_t(w) * h * 2));
  auto dst = std::make_shared<Bytes>(size_t(w) * h * 4);

  // The bandwidth limit: as many bytes written as a conversion writes.
  auto copySrc = std::make_shared<Bytes>(PseudoRandomBytes(dst->size()));
  Register("memcpy/" + size, [=] {
    std::memcpy(dst->data(), copySrc->data(), dst->size());
    benchmark::ClobberMemory();
  });
  Register("libyuv YUY2ToARGB/" + size, [=] {
    libyuv::YUY2ToARGB(src->data(), w * 2, dst->data(), w * 4, w, h);
    benchmark::ClobberMemory();
  });
  std::shared_ptr<SwsContext> context(sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_BGRA,
                                                     SWS_BILINEAR, nullptr, nullptr, nullptr),
                                      sws_freeContext);
  Register("swscale YUYV422 to BGRA/" + size, [=] {
    const uint8_t* srcPlanes[1] = {src->data()};
    const int srcStrides[1] = {w * 2};
    uint8_t* dstPlanes[1] = {dst->data()};
    const int dstStrides[1] = {w * 4};
    sws_scale(context.get(), srcPlanes, srcStrides, 0, h, dstPlanes, dstStrides);
    benchmark::ClobberMemory();
  });
  for (const auto& variant : YUY2ToARGBVariants()) {
    if (!variant.Supported()) continue;
    Register(std::string(variant.name) + "/" + size, [=, convert = variant.function] {
      convert(src->data(), w, h, w * 2, dst->data(), w, h, w * 4);
      benchmark::ClobberMemory();
    });
  }
}

// Every row variant of the 24-bit families over a whole frame, each named by its function, so that
// the AVX2 rows show against the SSE2 ones.
void RegisterRows(const Size& frame) {
  const std::string size = frame.Name();
  const int w = frame.width, h = frame.height;
  auto yuy2 = std::make_shared<Bytes>(PseudoRandomBytes(size_t(w) * h * 2));
  auto argb = std::make_shared<Bytes>(PseudoRandomBytes(size_t(w) * h * 4));
  auto bgr = std::make_shared<Bytes>(size_t(w) * h * 3);
  for (const auto& row : ConvertYUY2ToBGR24RowVariants()) {
    if (!row.Supported()) continue;
    Register(std::string(row.name) + "/" + size, [=, convert = row.function] {
      for (int y = 0; y < h; ++y)
        convert(yuy2->data() + size_t(y) * w * 2, bgr->data() + size_t(y) * w * 3, w / 2);
      benchmark::ClobberMemory();
    });
  }
  for (const auto& row : PackARGBToBGR24RowVariants()) {
    if (!row.Supported()) continue;
    Register(std::string(row.name) + "/" + size, [=, pack = row.function] {
      for (int y = 0; y < h; ++y) pack(argb->data() + size_t(y) * w * 4, bgr->data() + size_t(y) * w * 3, w);
      benchmark::ClobberMemory();
    });
  }
}

void RegisterScalers(const Size& frame, const Size& scaled) {
  const std::string size = frame.Name() + " to " + scaled.Name();
  const int w = frame.width, h = frame.height, dw = scaled.width, dh = scaled.height;
  auto src = std::make_shared<Bytes>(PseudoRandomBytes(size_t(w) * h * 4));
  auto dst = std::make_shared<Bytes>(size_t(dw) * dh * 4);
  Register("libyuv ARGBScale box/" + size, [=] {
    libyuv::ARGBScale(src->data(), w * 4, w, h, dst->data(), dw * 4, dw, dh, libyuv::kFilterBox);
    benchmark::ClobberMemory();
  });
  Register("BoxStretch32/" + size, [=] {
    BoxStretch32(src->data(), w, h, w * 4, dst->data(), dw, dh);
    benchmark::ClobberMemory();
  });
}

// A snapshot's whole picture: conversion, repack into the bottom-up work buffer, scale, pack.
void RegisterPipelines(const Size& frame, const Size& scaled) {
  const std::string size = frame.Name() + " to " + scaled.Name();
  const int w = frame.width, h = frame.height, dw = scaled.width, dh = scaled.height;
  auto yuy2 = std::make_shared<Bytes>(PseudoRandomBytes(size_t(w) * h * 2));
  auto argb = std::make_shared<Bytes>(size_t(w) * h * 4);
  auto work = std::make_shared<Bytes>(size_t(w) * h * 3);
  auto picture = std::make_shared<Bytes>(size_t(dw) * dh * 4);
  Register("libyuv YUY2ToARGB + ARGBScale box/" + size, [=] {
    libyuv::YUY2ToARGB(yuy2->data(), w * 2, argb->data(), w * 4, w, h);
    libyuv::ARGBScale(argb->data(), w * 4, w, h, picture->data(), dw * 4, dw, dh, libyuv::kFilterBox);
    benchmark::ClobberMemory();
  });
  // Level 3 selects the SSE2 conversion, what the snapshots of an SSE2 processor run.
  Register("snapshot picture, 32-bit frame/" + size, [=] {
    SelectColorConverter(3);
    ConvertYUY2ToARGB(yuy2->data(), w, h, w * 2, argb->data(), w, h, w * 4);
    RepackARGBToBGR24(argb->data(), w, h, RowOrder::kReversed, work->data());
    MakeBGR24Picture(work->data(), w, h, picture->data(), dw, dh);
    benchmark::ClobberMemory();
  });
  Register("snapshot picture, fused/" + size, [=] {
    SelectColorConverter(3);
    ConvertYUY2ToBGR24(yuy2->data(), w, h, RowOrder::kReversed, work->data());
    MakeBGR24Picture(work->data(), w, h, picture->data(), dw, dh);
    benchmark::ClobberMemory();
  });
}

// Collects the real time per iteration of every benchmark while the console shows them; with
// --benchmark_repetitions the median of the repetitions.
// Throughput of `ours` over throughput of `anchor` in the table's single run: above 1 is faster.
void PrintRatio(const RecordingReporter& r, const std::string& ours, const std::string& anchor) {
  const double a = r.Time(anchor), o = r.Time(ours);
  if (a <= 0 || o <= 0) return;
  std::printf("  %-52s %-44s %6.2f x\n", ours.c_str(), anchor.c_str(), a / o);
}

void PrintTable(const RecordingReporter& r) {
  std::printf("\nThroughput ratios (anchor time / our time, from the table above):\n");
  for (const Size& frame : kFrames) {
    const std::string s = "/" + frame.Name();
    for (const char* anchor : {"memcpy", "libyuv YUY2ToARGB", "swscale YUYV422 to BGRA"}) {
      for (const auto& variant : YUY2ToARGBVariants()) PrintRatio(r, variant.name + s, anchor + s);
    }
    for (const auto& row : ConvertYUY2ToBGR24RowVariants()) PrintRatio(r, row.name + s, "memcpy" + s);
    for (const auto& row : PackARGBToBGR24RowVariants()) PrintRatio(r, row.name + s, "memcpy" + s);
  }
  for (int n = 0; n < 2; ++n) {
    const std::string s = "/" + kFrames[n].Name() + " to " + kScaled[n].Name();
    PrintRatio(r, "BoxStretch32" + s, "libyuv ARGBScale box" + s);
    PrintRatio(r, "snapshot picture, fused" + s, "libyuv YUY2ToARGB + ARGBScale box" + s);
    PrintRatio(r, "snapshot picture, 32-bit frame" + s, "libyuv YUY2ToARGB + ARGBScale box" + s);
  }
}

// A goal: a throughput of at least `goal` times the anchor's, or, for a whole picture, at most
// `goal` times the anchor's time; no goal is 0.
struct Goal {
  std::string ours, anchor;
  double goal;
  bool timeMultiple;
};

std::vector<Goal> Goals() {
  std::vector<Goal> goals;
  for (const Size& frame : kFrames) {
    const std::string s = "/" + frame.Name();
    goals.push_back({"ConvertYUY2ToARGB_SSE2" + s, "libyuv YUY2ToARGB" + s, 0.5, false});
    goals.push_back({"ConvertYUY2ToARGB_MMX" + s, "libyuv YUY2ToARGB" + s, 0.3, false});
    goals.push_back({"ConvertYUY2ToARGB_SSE2" + s, "swscale YUYV422 to BGRA" + s, 3, false});
    goals.push_back({"ConvertYUY2ToARGB_MMX" + s, "swscale YUYV422 to BGRA" + s, 3, false});
  }
  for (int n = 0; n < 2; ++n) {
    const std::string s = "/" + kFrames[n].Name() + " to " + kScaled[n].Name();
    goals.push_back({"BoxStretch32" + s, "libyuv ARGBScale box" + s, 0.4, false});
    goals.push_back({"snapshot picture, fused" + s, "libyuv YUY2ToARGB + ARGBScale box" + s, 3, true});
    goals.push_back({"snapshot picture, 32-bit frame" + s, "libyuv YUY2ToARGB + ARGBScale box" + s, 0, true});
  }
  return goals;
}

constexpr int kPairedRounds = 15;
constexpr int kPictureRounds = 15;  // a loaded machine moves a cell of 7 rounds by more than its changes
constexpr double kPictureRoundMicros = 3000;
constexpr double kRoundMicros = 5000;  // long enough for the clock, short enough for many rounds

// The goals once more, each kernel timed in rounds alternating with its anchor's, so that a drift of
// the machine between two benchmarks of the table cannot move a ratio.
void PrintPairedGoals() {
  std::printf("\nGoals, each kernel against its anchor in %d alternating rounds of about %.0f ms:\n",
              kPairedRounds, kRoundMicros / 1000);
  for (const Goal& g : Goals()) {
    const Body& ours = Bodies().at(g.ours);
    const Body& anchor = Bodies().at(g.anchor);
    const double slowest =
        std::max(znsshot::bench::RoundMicros(1, ours), znsshot::bench::RoundMicros(1, anchor));
    const int calls = std::max(1, static_cast<int>(kRoundMicros / std::max(slowest, 1.0)));
    const znsshot::bench::Paired paired = znsshot::bench::PairedMedians(kPairedRounds, calls, anchor, ours);
    const double figure = g.timeMultiple ? paired.TimeMultiple() : paired.Throughput();
    std::printf("  %-48s %-42s %7.1f us %7.1f us %6.2f x%s", g.ours.c_str(), g.anchor.c_str(), paired.micros,
                paired.anchorMicros, figure, g.timeMultiple ? " the time" : "");
    if (g.goal > 0) {
      const bool met = g.timeMultiple ? figure <= g.goal : figure >= g.goal;
      std::printf("   goal %s %.2f  %s", g.timeMultiple ? "<=" : ">=", g.goal, met ? "met" : "MISSED");
    }
    std::printf("\n");
  }
}

// Reductions are the unmarked cells.
const char* CellKind(const Size& frame, const Size& picture) {
  if (picture.width < frame.width && picture.height < frame.height) return "";
  if (picture.width == frame.width && picture.height == frame.height) return "  (same size)";
  return picture.width > frame.width && picture.height > frame.height ? "  (enlargement)" : "  (mixed)";
}

// The snapshot picture over source and picture sizes, each route against libyuv's convert and box
// scale of the same frame in alternating rounds: throughput, above 1 is faster.
void PrintPictureTable() {
  const Size sources[] = {{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  const Size pictures[] = {{160, 120}, {320, 180}, {640, 360}, {1280, 720}};
  std::printf("\nSnapshot picture throughput / libyuv YUY2ToARGB + ARGBScale box, %d alternating rounds:\n",
              kPictureRounds);
  // whole: the whole frame converted to 24 bits, then scaled; 32-bit: through a 32-bit frame and a
  // repack; rows: the rows the picture reads converted into the work buffer, then scaled; classic:
  // converted and scaled in one pass, as the classic requests make an even width's picture; pool:
  // the same from a stored frame of the history; bands and samples: the two ways of that pass
  // (the rows read converted a few at a time, or only the grid's samples), each taken alone.
  std::printf("  %-10s %-9s %9s %8s %8s %8s %8s %8s %8s %8s\n", "frame", "picture", "libyuv us", "whole", "32-bit",
              "rows", "classic", "pool", "bands", "samples");
  for (const Size& frame : sources) {
    const int w = frame.width, h = frame.height;
    const Bytes yuy2 = PseudoRandomBytes(size_t(w) * h * 2);
    Bytes argb(size_t(w) * h * 4), work(size_t(w) * h * 3);
    ZNSShotBuffer stored;
    stored.copyData(yuy2.data(), static_cast<int>(yuy2.size()));
    const YUY2Frame whole = {yuy2.data(), w, h, h, RowOrder::kReversed};
    BITMAPINFOHEADER format = {};
    format.biWidth = w;
    format.biHeight = h;
    for (const Size& picture : pictures) {
      const int dw = picture.width, dh = picture.height;
      Bytes out(size_t(dw) * dh * 4);
      const Body anchor = [&] {
        libyuv::YUY2ToARGB(yuy2.data(), w * 2, argb.data(), w * 4, w, h);
        libyuv::ARGBScale(argb.data(), w * 4, w, h, out.data(), dw * 4, dw, dh, libyuv::kFilterBox);
        benchmark::ClobberMemory();
      };
      const Body fused = [&] {
        ConvertYUY2ToBGR24(yuy2.data(), w, h, RowOrder::kReversed, work.data());
        MakeBGR24Picture(work.data(), w, h, out.data(), dw, dh);
        benchmark::ClobberMemory();
      };
      const Body throughARGB = [&] {
        ConvertYUY2ToARGB(yuy2.data(), w, h, w * 2, argb.data(), w, h, w * 4);
        RepackARGBToBGR24(argb.data(), w, h, RowOrder::kReversed, work.data());
        MakeBGR24Picture(work.data(), w, h, out.data(), dw, dh);
        benchmark::ClobberMemory();
      };
      const Body readRows = [&] {
        ConvertYUY2RowsThePictureReads(yuy2.data(), h, RowOrder::kReversed, work.data(), w, h, dw, dh);
        MakeBGR24Picture(work.data(), w, h, out.data(), dw, dh);
        benchmark::ClobberMemory();
      };
      const Body classic = [&] {
        MakeBGR24PictureOfYUY2({yuy2.data(), w, h, h, RowOrder::kReversed}, out.data(), dw, dh);
        benchmark::ClobberMemory();
      };
      const Body pool = [&] {
        stored.makePicture(out.data(), &format, dw, dh);
        benchmark::ClobberMemory();
      };
      const Body bands = [&] {
        pixel_detail::MakePictureInBands({whole, out.data(), dw, dh, 3});
        benchmark::ClobberMemory();
      };
      const Body samples = [&] {
        pixel_detail::MakePictureFromColumnSamples({whole, out.data(), dw, dh, 3});
        benchmark::ClobberMemory();
      };
      SelectColorConverter(3);
      const int calls =
          std::max(1, static_cast<int>(kPictureRoundMicros / znsshot::bench::RoundMicros(1, anchor)));
      const auto a = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, fused);
      const auto b = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, throughARGB);
      const auto r = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, readRows);
      const auto c = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, classic);
      const auto d = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, pool);
      const auto e = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, bands);
      const auto f = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, samples);
      std::printf("  %-10s %-9s %9.1f %7.2fx %7.2fx %7.2fx %7.2fx %7.2fx %7.2fx %7.2fx%s\n", frame.Name().c_str(),
                  picture.Name().c_str(), a.anchorMicros, a.Throughput(), b.Throughput(), r.Throughput(),
                  c.Throughput(), d.Throughput(), e.Throughput(), f.Throughput(), CellKind(frame, picture));
    }
  }
}

// The cost of a large reduction as the picture grows: a 3840 x 2160 and a 7680 x 4320 frame down to
// pictures of 40 x 22 to 1280 x 720 (and a few 3840 x 2160 ones of fewer than four rows a picture
// row), in nanoseconds per picture pixel, each route in alternating rounds with libyuv's convert and
// box scale. rows: the work buffer's read rows converted, then scaled; bands, samples: the two ways
// of the one-pass picture; chosen: the one-pass picture the requests make. A cost that follows the
// picture's pixels is flat down the column.
void PrintCostCurve() {
  struct Curve {
    Size frame;
    std::vector<Size> pictures;
  };
  const Curve curves[] = {
      {{3840, 2160},
       {{40, 22}, {64, 36}, {96, 54}, {128, 72}, {160, 90}, {192, 108}, {240, 135}, {320, 180}, {384, 216},
        {480, 270}, {640, 360}, {960, 540}, {1280, 720}, {160, 1080}, {240, 1080}, {320, 1080}, {480, 1080},
        {480, 720}}},
      {{7680, 4320},
       {{40, 22}, {64, 36}, {96, 54}, {128, 72}, {160, 90}, {240, 135}, {320, 180}, {480, 270}, {640, 360},
        {960, 540}, {1280, 720}}},
  };
  std::printf("\nCost per picture pixel in ns, %d alternating rounds with libyuv (throughput in brackets):\n",
              kPictureRounds);
  std::printf("  %-10s %-9s %8s %16s %16s %16s %16s\n", "frame", "picture", "libyuv", "rows", "bands", "samples",
              "chosen");
  for (const Curve& curve : curves) {
    const int w = curve.frame.width, h = curve.frame.height;
    const Bytes yuy2 = PseudoRandomBytes(size_t(w) * h * 2);
    Bytes argb(size_t(w) * h * 4), work(size_t(w) * h * 3);
    const YUY2Frame whole = {yuy2.data(), w, h, h, RowOrder::kReversed};
    for (const Size& picture : curve.pictures) {
      const int dw = picture.width, dh = picture.height;
      Bytes out(size_t(dw) * dh * 4);
      const Body anchor = [&] {
        libyuv::YUY2ToARGB(yuy2.data(), w * 2, argb.data(), w * 4, w, h);
        libyuv::ARGBScale(argb.data(), w * 4, w, h, out.data(), dw * 4, dw, dh, libyuv::kFilterBox);
        benchmark::ClobberMemory();
      };
      const Body routes[] = {
          [&] {
            ConvertYUY2RowsThePictureReads(yuy2.data(), h, RowOrder::kReversed, work.data(), w, h, dw, dh);
            MakeBGR24Picture(work.data(), w, h, out.data(), dw, dh);
            benchmark::ClobberMemory();
          },
          [&] {
            pixel_detail::MakePictureInBands({whole, out.data(), dw, dh, 3});
            benchmark::ClobberMemory();
          },
          [&] {
            pixel_detail::MakePictureFromColumnSamples({whole, out.data(), dw, dh, 3});
            benchmark::ClobberMemory();
          },
          [&] {
            MakeBGR24PictureOfYUY2(whole, out.data(), dw, dh);
            benchmark::ClobberMemory();
          },
      };
      const int calls =
          std::max(1, static_cast<int>(kPictureRoundMicros / znsshot::bench::RoundMicros(1, anchor)));
      const double kilopixels = double(dw) * dh / 1000;  // microseconds to nanoseconds per pixel
      std::printf("  %-10s %-9s", curve.frame.Name().c_str(), picture.Name().c_str());
      for (size_t n = 0; n < std::size(routes); ++n) {
        const auto paired = znsshot::bench::PairedMedians(kPictureRounds, calls, anchor, routes[n]);
        if (n == 0) std::printf(" %8.2f", paired.anchorMicros / kilopixels);
        std::printf(" %7.2f (%5.2fx)", paired.micros / kilopixels, paired.Throughput());
      }
      std::printf("\n");
    }
  }
}

// Largest difference per channel (B, G, R) between an anchor's conversion and ours over every
// (Y, U, V): one 512 x 256 frame per V.
void PrintAnchorDifferences() {
  const int w = 512, h = 256;
  Bytes yuy2(size_t(w) * h * 2), ours(size_t(w) * h * 4), theirs(ours.size());
  SwsContext* context = sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                       nullptr, nullptr);
  int worst[2][3] = {};
  auto compare = [&](int anchor) {
    for (size_t p = 0; p < ours.size(); p += 4)
      for (int c = 0; c < 3; ++c)
        worst[anchor][c] = std::max(worst[anchor][c], std::abs(int(ours[p + c]) - int(theirs[p + c])));
  };
  for (int v = 0; v < 256; ++v) {
    for (size_t pair = 0; pair < yuy2.size() / 4; ++pair) {
      const uint8_t bytes[4] = {uint8_t(pair), uint8_t(pair >> 8), uint8_t(pair), uint8_t(v)};
      std::memcpy(&yuy2[pair * 4], bytes, 4);
    }
    ConvertYUY2ToARGB_Reference(yuy2.data(), w, h, w * 2, ours.data(), w, h, w * 4);
    libyuv::YUY2ToARGB(yuy2.data(), w * 2, theirs.data(), w * 4, w, h);
    compare(0);
    const uint8_t* srcPlanes[1] = {yuy2.data()};
    const int srcStrides[1] = {w * 2};
    uint8_t* dstPlanes[1] = {theirs.data()};
    const int dstStrides[1] = {w * 4};
    sws_scale(context, srcPlanes, srcStrides, 0, h, dstPlanes, dstStrides);
    compare(1);
  }
  sws_freeContext(context);
  const char* names[2] = {"libyuv YUY2ToARGB", "swscale YUYV422 to BGRA"};
  for (int a = 0; a < 2; ++a) {
    std::printf("  %-28s differs from the exact bytes by up to B %d, G %d, R %d\n", names[a], worst[a][0],
                worst[a][1], worst[a][2]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Size& frame : kFrames) RegisterConversions(frame);
  for (const Size& frame : kFrames) RegisterRows(frame);
  for (int n = 0; n < 2; ++n) RegisterScalers(kFrames[n], kScaled[n]);
  for (int n = 0; n < 2; ++n) RegisterPipelines(kFrames[n], kScaled[n]);
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter);
  PrintPairedGoals();
  PrintPictureTable();
  PrintCostCurve();
  std::printf("\nExactness of the anchors (ours are exact):\n");
  PrintAnchorDifferences();
  benchmark::Shutdown();
  return 0;
}
