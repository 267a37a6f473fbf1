// filter_bench.cpp: ZNSShot's per-sample path at sizes from 320 x 240 to 3840 x 2160 YUY2 against
// memcpy of the same frame, the allocations of a steady stream, and the latency of a kept-frame
// snapshot at 1920 x 1080. Run by hand.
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

// Times samples passing through a connected filter graph, with memcpy of an equally large frame as
// the yardstick. For each size, PrintPerSample first times the readability test alone, then has
// MeasureStream build a fresh graph for each mode, so no mode inherits another's state. main ends
// with snapshots from a separate graph that holds one kept frame. All timings go through the local
// PairedMedians, which fixes the number of rounds. A missed goal is only printed and does not
// change the exit code.
constexpr LONG kWidth = 1920;
constexpr LONG kHeight = 1080;
constexpr int kRounds = 15;
constexpr int kSamplesPerRound = 20;

Paired PairedMedians(int calls, const std::function<void()>& anchor, const std::function<void()>& body) {
  return znsshot::bench::PairedMedians(kRounds, calls, anchor, body);
}

// prepare runs once the graph is connected and paused, before its first sample.
struct Mode {
  const char* name;
  double goal;  // multiple of memcpy
  std::function<void(FilterGraph&)> prepare;
};

struct FrameSize {
  LONG width, height;
  // YUY2 takes two bytes a pixel: 1920 x 1080 gives 4,147,200.
  LONG Bytes() const { return width * height * 2; }
};

constexpr FrameSize kSizes[] = {{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};

struct Result {
  Paired time;
  long allocations;
};

// The anchor must copy a frame of the same size, or the ratio means nothing. Allocations are
// counted in a pass of their own before the timed rounds.
Result MeasureStream(const Mode& mode, FrameSize size, const std::function<void()>& anchor) {
  FilterGraph graph;
  // Keeps the sink's own recording out of the times and the allocation count.
  graph.sink()->Pin()->m_recordSamples = false;
  if (FAILED(graph.Connect(Yuy2Type(size.width, size.height, 333667))) || FAILED(graph.Pause())) {
    std::fprintf(stderr, "cannot connect the graph\n");
    std::exit(1);
  }
  mode.prepare(graph);
  // Every source buffer once filled; then samples go without a source-side copy.
  const std::vector<BYTE> frame = Yuy2Frame(size.width, size.height, 1);
  for (int i = 0; i < 4; ++i) graph.source()->Push(frame, i * 333667, (i + 1) * 333667);
  // Continues where the four warm-up samples end, at 1,334,668, so the timestamps run on without a
  // gap. A step of 333667 units of 100 ns is about 33.4 ms, or 29.97 frames a second.
  REFERENCE_TIME t = 4 * 333667;
  auto push = [&] {
    graph.source()->Push({}, SampleOptions{true, t, t + 333667, nullptr, size.Bytes()});
    t += 333667;
  };
  long allocations = 0;
  {
    // The tally ends with this block, so allocations made by the timing rounds are not counted.
    ScopedAllocationTally tally;
    for (int i = 0; i < kSamplesPerRound; ++i) push();
    allocations = static_cast<long>(tally.allocations());
  }
  return {PairedMedians(kSamplesPerRound, anchor, push), allocations};
}

// The per-sample path of every mode at one frame size, each against memcpy of that frame.
void PrintPerSample(FrameSize size) {
  std::vector<BYTE> src = Yuy2Frame(size.width, size.height, 2);
  std::vector<BYTE> dst(src.size());
  const auto memcpyOfTheFrame = [&] {
    std::memcpy(dst.data(), src.data(), src.size());
    // Tells the compiler that the copied bytes may be read, so it cannot drop the memcpy as having
    // no effect.
    asm volatile("" : : "r"(dst.data()) : "memory");
  };
  // The two modes that keep frames are allowed twice the plain path's goal, 2.2 against 1.1.
  const Mode modes[] = {
      {"classic, no request", 1.1, [](FilterGraph&) {}},
      {"classic, keep-buffer on", 2.2,
       [](FilterGraph& g) { g.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE); }},
      {"pool mode, every frame stored", 2.2,
       [](FilterGraph& g) { g.As<IZNSShot4>(IID_IZNSShot4)->SetSnapShotKeepBuffer(TRUE); }},
  };
  std::printf("%d x %d (%d bytes):\n", size.width, size.height, size.Bytes());
  // Every capture first tests that the whole sample can be read.
  const Paired probe =
      PairedMedians(kSamplesPerRound, memcpyOfTheFrame, [&] { IsBadReadPtr(src.data(), src.size()); });
  std::printf("  %-32s %7.1f us %7.1f us %6.2f x\n", "readability test of the frame", probe.anchorMicros,
              probe.micros, probe.TimeMultiple());
  for (const Mode& mode : modes) {
    const Result r = MeasureStream(mode, size, memcpyOfTheFrame);
    // A multiple exactly equal to the goal counts as met.
    std::printf(
        "  %-32s %7.1f us %7.1f us %6.2f x   goal <= %.1f %s   allocations in %d steady samples: %ld\n",
        mode.name, r.time.anchorMicros, r.time.micros, r.time.TimeMultiple(), mode.goal,
        r.time.TimeMultiple() <= mode.goal ? "met" : "MISSED", kSamplesPerRound, r.allocations);
  }
}

}  // namespace

int main() {
  std::printf(
      "Per-sample path, median of %d rounds of %d samples, each against memcpy of the frame\n"
      "timed in rounds alternating with its own:\n",
      kRounds, kSamplesPerRound);
  std::printf("  %-32s %10s %10s %7s\n", "", "memcpy", "time", "ratio");
  for (const FrameSize& size : kSizes) PrintPerSample(size);

  std::vector<BYTE> src = Yuy2Frame(kWidth, kHeight, 2);
  std::vector<BYTE> dst(src.size());
  const auto memcpyOfTheFrame = [&] {
    std::memcpy(dst.data(), src.data(), src.size());
    asm volatile("" : : "r"(dst.data()) : "memory");
  };
  FilterGraph graph;
  graph.sink()->Pin()->m_recordSamples = false;
  if (FAILED(graph.Connect(Yuy2Type(kWidth, kHeight))) || FAILED(graph.Pause())) return 1;
  IZNSShot2* shot = graph.As<IZNSShot2>(IID_IZNSShot2);
  // Has to be on before the push below, so that the one frame sent is kept for SnapShot to read.
  graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE);
  graph.source()->Push(Yuy2Frame(kWidth, kHeight, 3), 0, 333667);
  // Three bytes a pixel. A row of 320 takes 960 bytes, already a multiple of four, so the bitmap
  // rows need no padding.
  std::vector<BYTE> pixels(320 * 240 * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  // Three snapshots a round against three copies of the full 1920 x 1080 frame, not of the small
  // picture.
  const Paired snap = PairedMedians(3, memcpyOfTheFrame, [&] { shot->SnapShot(&bitmap, 320, 240); });
  std::printf(
      "IZNSShot2::SnapShot %d x %d -> 320 x 240, keep-buffer on: %.1f us (%.2f x memcpy of the frame)\n",
      kWidth, kHeight, snap.micros, snap.TimeMultiple());
  return 0;
}
