// to_yuy2_bench.cpp: the colour converter's conversions to YUY2 against libyuv's, and against memcpy
// of the YUY2 bytes where libyuv has no conversion of that format, printed as ratios of one run.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/recording_reporter.h"
#include "pixel/to_yuy2.h"

namespace {

using bench::Bytes;
using bench::kFrames;
using bench::Size;

Bytes PseudoRandomBytes(size_t count) {
  return bench::PseudoRandomBytes(count, 54321);
}

// `keep` lives as long as the benchmark: the buffers its body reads by raw pointer.
void Register(const std::string& name, std::shared_ptr<Bytes> keep, std::function<void()> body) {
  // Both the library and `body` hold copies, so registered names and buffers stay usable after
  // RegisterFormats returns. The call through std::function is timed too, equally for ours and the
  // anchors.
  benchmark::RegisterBenchmark(name.c_str(),
                               [keep, body](benchmark::State& state) {
                                 for (auto _ : state) body();
                               })
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.3)
      ->UseRealTime();
}

// Ours and its anchor for each source format, by name: "ours/<size>" against "anchor/<size>".
struct Pair {
  std::string ours, anchor;
};
// Filled while registering, read by main once the run is over.
std::vector<Pair> g_pairs;

// The source is sized for the widest input, 4 bytes a pixel; narrower formats read only its front.
// The lambdas' `[=]` copies the shared pointers to `argb` and `yuy2`, which keeps those alive, but
// `in` is a bare pointer, so `source` must be passed to Register as well.
void RegisterFormats(const Size& frame) {
  const std::string size = frame.Name();
  const int w = frame.width, h = frame.height;
  auto source = std::make_shared<Bytes>(PseudoRandomBytes(size_t(w) * h * 4));
  auto argb = std::make_shared<Bytes>(size_t(w) * h * 4);
  auto yuy2 = std::make_shared<Bytes>(size_t(w) * h * 2);
  BYTE* const in = source->data();
  // Bytes in the Y plane, hence the offset of the chroma. For 640x480, I420 has U at 307200 and V
  // at 307200 + 76800 = 384000.
  const LONG luma = w * h;

  Register("memcpy of the YUY2 bytes/" + size, source, [=] {
    std::memcpy(yuy2->data(), in, yuy2->size());
    // Makes the compiler treat the output as read, so it cannot drop the writes.
    benchmark::ClobberMemory();
  });
  Register("libyuv ARGBToYUY2/" + size, source, [=] {
    libyuv::ARGBToYUY2(in, w * 4, yuy2->data(), w * 2, w, h);
    benchmark::ClobberMemory();
  });
  Register("libyuv RGB24ToARGB + ARGBToYUY2/" + size, source, [=] {
    libyuv::RGB24ToARGB(in, w * 3, argb->data(), w * 4, w, h);
    libyuv::ARGBToYUY2(argb->data(), w * 4, yuy2->data(), w * 2, w, h);
    benchmark::ClobberMemory();
  });
  Register("libyuv I420ToYUY2/" + size, source, [=] {
    libyuv::I420ToYUY2(in, w, in + luma, w / 2, in + luma + luma / 4, w / 2, yuy2->data(), w * 2, w, h);
    benchmark::ClobberMemory();
  });

  // Each `anchor` must equal a name registered above, less its "/<size>"; otherwise its time is
  // looked up as 0 and main prints no row.
  const struct {
    const char* name;
    Yuy2SourcePicture picture;
    const char* anchor;
  } formats[] = {
      {"RGB24", {Yuy2Source::RGB24, {in}, {w * 3}}, "libyuv RGB24ToARGB + ARGBToYUY2"},
      {"RGB32", {Yuy2Source::RGB32, {in}, {w * 4}}, "libyuv ARGBToYUY2"},
      {"UYVY", {Yuy2Source::UYVY, {in}, {w * 2}}, "memcpy of the YUY2 bytes"},
      {"NV12", {Yuy2Source::NV12, {in, in + luma}, {w, w}}, "memcpy of the YUY2 bytes"},
      {"I420",
       {Yuy2Source::I420, {in, in + luma, in + luma + luma / 4}, {w, w / 2, w / 2}},
       "libyuv I420ToYUY2"},
  };
  for (const auto& format : formats) {
    const std::string ours = std::string("ConvertToYUY2 ") + format.name + "/" + size;
    // The picture is copied into the lambda because `formats` is gone by the time the benchmark
    // runs.
    Register(ours, source, [=, picture = format.picture] {
      ConvertToYUY2(picture, DWORD(w), DWORD(h), yuy2->data(), w * 2);
      benchmark::ClobberMemory();
    });
    g_pairs.push_back({ours, std::string(format.anchor) + "/" + size});
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Size& frame : kFrames) RegisterFormats(frame);
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nThroughput against the anchor of the same run (above 1 is faster):\n");
  for (const Pair& pair : g_pairs) {
    const double anchor = reporter.Time(pair.anchor), ours = reporter.Time(pair.ours);
    // A time of 0 means the benchmark did not run, for example when filtered out on the command
    // line. Times of 200 for the anchor and 100 for ours print 2.00 x.
    if (anchor > 0 && ours > 0)
      std::printf("  %-32s %-48s %6.2f x\n", pair.ours.c_str(), pair.anchor.c_str(), anchor / ours);
  }
  benchmark::Shutdown();
  return 0;
}
