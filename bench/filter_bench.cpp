// filter_bench.cpp: ZNSShot's per-sample path at 1920 x 1080 YUY2 against memcpy of the same frame,
// the allocations of a steady stream, and the latency of a kept-frame snapshot. Run by hand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/paired_rounds.h"
#include "tests/filter/filter_graph.h"
#include "tests/support/allocation_hook.h"

namespace {

using namespace znsshot::test;
using znsshot::bench::Paired;

constexpr LONG kWidth = 1920;
constexpr LONG kHeight = 1080;
constexpr LONG kFrameBytes = kWidth * kHeight * 2;
constexpr int kRounds = 15;
constexpr int kSamplesPerRound = 20;

Paired PairedMedians(int calls, const std::function<void()>& anchor, const std::function<void()>& body) {
  return znsshot::bench::PairedMedians(kRounds, calls, anchor, body);
}

struct Mode {
  const char* name;
  double goal;  // multiple of memcpy
  std::function<void(FilterGraph&)> prepare;
};

struct Result {
  Paired time;
  long allocations;
};

Result MeasureStream(const Mode& mode, const std::function<void()>& anchor) {
  FilterGraph graph;
  graph.sink()->Pin()->m_recordSamples = false;
  if (FAILED(graph.Connect(Yuy2Type(kWidth, kHeight, 333667))) || FAILED(graph.Pause())) {
    std::fprintf(stderr, "cannot connect the graph\n");
    std::exit(1);
  }
  mode.prepare(graph);
  // Every source buffer once filled; then samples go without a source-side copy.
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 1);
  for (int i = 0; i < 4; ++i) graph.source()->Push(frame, i * 333667, (i + 1) * 333667);
  REFERENCE_TIME t = 4 * 333667;
  auto push = [&] {
    graph.source()->Push({}, SampleOptions{true, t, t + 333667, nullptr, kFrameBytes});
    t += 333667;
  };
  long allocations = 0;
  {
    ScopedAllocationTally tally;
    for (int i = 0; i < kSamplesPerRound; ++i) push();
    allocations = static_cast<long>(tally.allocations());
  }
  return {PairedMedians(kSamplesPerRound, anchor, push), allocations};
}

}  // namespace

int main() {
  std::vector<BYTE> src = Yuy2Frame(kWidth, kHeight, 2);
  std::vector<BYTE> dst(src.size());
  const auto memcpyOfTheFrame = [&] {
    std::memcpy(dst.data(), src.data(), src.size());
    asm volatile("" : : "r"(dst.data()) : "memory");
  };

  const Mode modes[] = {
      {"classic, no request", 1.1, [](FilterGraph&) {}},
      {"classic, keep-buffer on", 2.2,
       [](FilterGraph& g) { g.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE); }},
      {"pool mode, every frame stored", 2.2,
       [](FilterGraph& g) { g.As<IZNSShot4>(IID_IZNSShot4)->SetSnapShotKeepBuffer(TRUE); }},
  };
  std::printf(
      "Per-sample path at %d x %d YUY2 (%d bytes), median of %d rounds of %d samples, each\n"
      "against memcpy of the frame timed in rounds alternating with its own:\n",
      kWidth, kHeight, kFrameBytes, kRounds, kSamplesPerRound);
  std::printf("  %-32s %10s %10s %7s\n", "", "memcpy", "time", "ratio");
  // Every capture first tests that the whole sample can be read.
  const Paired probe =
      PairedMedians(kSamplesPerRound, memcpyOfTheFrame, [&] { IsBadReadPtr(src.data(), src.size()); });
  std::printf("  %-32s %7.1f us %7.1f us %6.2f x\n", "readability test of the frame", probe.anchorMicros,
              probe.micros, probe.TimeMultiple());
  for (const Mode& mode : modes) {
    const Result r = MeasureStream(mode, memcpyOfTheFrame);
    std::printf(
        "  %-32s %7.1f us %7.1f us %6.2f x   goal <= %.1f %s   allocations in %d steady samples: %ld\n",
        mode.name, r.time.anchorMicros, r.time.micros, r.time.TimeMultiple(), mode.goal,
        r.time.TimeMultiple() <= mode.goal ? "met" : "MISSED", kSamplesPerRound, r.allocations);
  }

  FilterGraph graph;
  graph.sink()->Pin()->m_recordSamples = false;
  if (FAILED(graph.Connect(Yuy2Type(kWidth, kHeight))) || FAILED(graph.Pause())) return 1;
  IZNSShot2* shot = graph.As<IZNSShot2>(IID_IZNSShot2);
  graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE);
  graph.source()->Push(Yuy2Frame(kWidth, kHeight, 3), 0, 333667);
  std::vector<BYTE> pixels(320 * 240 * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  const Paired snap = PairedMedians(3, memcpyOfTheFrame, [&] { shot->SnapShot(&bitmap, 320, 240); });
  std::printf(
      "IZNSShot2::SnapShot %d x %d -> 320 x 240, keep-buffer on: %.1f us (%.2f x memcpy of the frame)\n",
      kWidth, kHeight, snap.micros, snap.TimeMultiple());
  return 0;
}
