// pixel_bench.cpp: the pixel kernels against memcpy, libyuv and swscale, printed as ratios of one run.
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

#include "pixel/box_stretch.h"
#include "pixel/picture_repack.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_to_argb.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes PseudoRandomBytes(size_t count) {
  Bytes bytes(count);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  return bytes;
}

struct Size {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const Size kFrames[] = {{1920, 1080}, {640, 480}};
const Size kScaled[] = {{320, 240}, {160, 120}};

// Each benchmark runs with its own buffers; the table afterwards divides times of the same run.
void Register(const std::string& name, std::function<void(benchmark::State&)> body) {
  benchmark::RegisterBenchmark(name.c_str(), body)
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
  Register("memcpy/" + size, [=](benchmark::State& state) {
    for (auto _ : state) {
      std::memcpy(dst->data(), copySrc->data(), dst->size());
      benchmark::ClobberMemory();
    }
  });
  Register("libyuv YUY2ToARGB/" + size, [=](benchmark::State& state) {
    for (auto _ : state) {
      libyuv::YUY2ToARGB(src->data(), w * 2, dst->data(), w * 4, w, h);
      benchmark::ClobberMemory();
    }
  });
  Register("swscale YUYV422 to BGRA/" + size, [=](benchmark::State& state) {
    SwsContext* context = sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
    const uint8_t* srcPlanes[1] = {src->data()};
    const int srcStrides[1] = {w * 2};
    uint8_t* dstPlanes[1] = {dst->data()};
    const int dstStrides[1] = {w * 4};
    for (auto _ : state) {
      sws_scale(context, srcPlanes, srcStrides, 0, h, dstPlanes, dstStrides);
      benchmark::ClobberMemory();
    }
    sws_freeContext(context);
  });
  const std::pair<const char*, PFN_CONVERT_YUY2_TO_ARGB> variants[] = {
      {"ConvertYUY2ToARGB_SSE2", ConvertYUY2ToARGB_SSE2},
      {"ConvertYUY2ToARGB_MMX", ConvertYUY2ToARGB_MMX},
      {"ConvertYUY2ToARGB_Reference", ConvertYUY2ToARGB_Reference},
  };
  for (const auto& [name, convert] : variants) {
    Register(std::string(name) + "/" + size, [=, convert = convert](benchmark::State& state) {
      for (auto _ : state) {
        convert(src->data(), w, h, w * 2, dst->data(), w, h, w * 4);
        benchmark::ClobberMemory();
      }
    });
  }
}

void RegisterScalers(const Size& frame, const Size& scaled) {
  const std::string size = frame.Name() + " to " + scaled.Name();
  const int w = frame.width, h = frame.height, dw = scaled.width, dh = scaled.height;
  auto src = std::make_shared<Bytes>(PseudoRandomBytes(size_t(w) * h * 4));
  auto dst = std::make_shared<Bytes>(size_t(dw) * dh * 4);
  Register("libyuv ARGBScale box/" + size, [=](benchmark::State& state) {
    for (auto _ : state) {
      libyuv::ARGBScale(src->data(), w * 4, w, h, dst->data(), dw * 4, dw, dh, libyuv::kFilterBox);
      benchmark::ClobberMemory();
    }
  });
  Register("BoxStretch32/" + size, [=](benchmark::State& state) {
    for (auto _ : state) {
      BoxStretch32(src->data(), w, h, w * 4, dst->data(), dw, dh);
      benchmark::ClobberMemory();
    }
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
  Register("libyuv YUY2ToARGB + ARGBScale box/" + size, [=](benchmark::State& state) {
    for (auto _ : state) {
      libyuv::YUY2ToARGB(yuy2->data(), w * 2, argb->data(), w * 4, w, h);
      libyuv::ARGBScale(argb->data(), w * 4, w, h, picture->data(), dw * 4, dw, dh, libyuv::kFilterBox);
      benchmark::ClobberMemory();
    }
  });
  Register("snapshot picture, 32-bit frame/" + size, [=](benchmark::State& state) {
    SelectColorConverter(3);
    for (auto _ : state) {
      ConvertYUY2ToARGB(yuy2->data(), w, h, w * 2, argb->data(), w, h, w * 4);
      RepackBGRA32ToBGR24(argb->data(), w, h, RowOrder::kReversed, work->data());
      MakeBGR24Picture(work->data(), w, h, picture->data(), dw, dh);
      benchmark::ClobberMemory();
    }
  });
  Register("snapshot picture, fused/" + size, [=](benchmark::State& state) {
    SelectColorConverter(3);
    for (auto _ : state) {
      ConvertYUY2ToBGR24(yuy2->data(), w, h, RowOrder::kReversed, work->data());
      MakeBGR24Picture(work->data(), w, h, picture->data(), dw, dh);
      benchmark::ClobberMemory();
    }
  });
}

// Collects the real time per iteration of every benchmark while the console shows them; with
// --benchmark_repetitions the median of the repetitions.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[name] = run.GetAdjustedRealTime();
        medians_.insert(name);
      } else if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0) {
        times_[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

// Throughput of `ours` over throughput of `anchor`: above 1 is faster than the anchor.
void PrintRatio(const RecordingReporter& r, const std::string& ours, const std::string& anchor, double goal) {
  const double a = r.Time(anchor), o = r.Time(ours);
  if (a <= 0 || o <= 0) return;
  const double ratio = a / o;
  std::printf("  %-52s %-44s %6.2f x", ours.c_str(), anchor.c_str(), ratio);
  if (goal > 0) std::printf("   goal >= %.2f  %s", goal, ratio >= goal ? "met" : "MISSED");
  std::printf("\n");
}

// Time of `ours` over time of `anchor`: below 1 is faster than the anchor.
void PrintTimeMultiple(const RecordingReporter& r, const std::string& ours, const std::string& anchor,
                       double limit) {
  const double a = r.Time(anchor), o = r.Time(ours);
  if (a <= 0 || o <= 0) return;
  const double multiple = o / a;
  std::printf("  %-52s %-44s %6.2f x the time   goal <= %.2f  %s\n", ours.c_str(), anchor.c_str(), multiple,
              limit, multiple <= limit ? "met" : "MISSED");
}

void PrintTable(const RecordingReporter& r) {
  std::printf("\nThroughput ratios (anchor time / our time, same run):\n");
  for (const Size& frame : kFrames) {
    const std::string s = "/" + frame.Name();
    for (const char* anchor : {"memcpy", "libyuv YUY2ToARGB", "swscale YUYV422 to BGRA"}) {
      const bool libyuv = std::strcmp(anchor, "libyuv YUY2ToARGB") == 0;
      const bool swscale = std::strcmp(anchor, "swscale YUYV422 to BGRA") == 0;
      PrintRatio(r, "ConvertYUY2ToARGB_SSE2" + s, anchor + s, libyuv ? 0.5 : swscale ? 3 : 0);
      PrintRatio(r, "ConvertYUY2ToARGB_MMX" + s, anchor + s, libyuv ? 0.3 : swscale ? 3 : 0);
      PrintRatio(r, "ConvertYUY2ToARGB_Reference" + s, anchor + s, 0);
    }
  }
  for (int n = 0; n < 2; ++n) {
    const std::string s = "/" + kFrames[n].Name() + " to " + kScaled[n].Name();
    PrintRatio(r, "BoxStretch32" + s, "libyuv ARGBScale box" + s, 0.4);
  }
  std::printf("\nWhole snapshot picture, time as a multiple of libyuv's conversion plus box scale:\n");
  for (int n = 0; n < 2; ++n) {
    const std::string s = "/" + kFrames[n].Name() + " to " + kScaled[n].Name();
    PrintTimeMultiple(r, "snapshot picture, fused" + s, "libyuv YUY2ToARGB + ARGBScale box" + s, 3);
    PrintTimeMultiple(r, "snapshot picture, 32-bit frame" + s, "libyuv YUY2ToARGB + ARGBScale box" + s, 3);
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
  for (int n = 0; n < 2; ++n) RegisterScalers(kFrames[n], kScaled[n]);
  for (int n = 0; n < 2; ++n) RegisterPipelines(kFrames[n], kScaled[n]);
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter);
  std::printf("\nExactness of the anchors (ours are exact):\n");
  PrintAnchorDifferences();
  benchmark::Shutdown();
  return 0;
}
