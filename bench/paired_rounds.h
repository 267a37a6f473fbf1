// paired_rounds.h: a body timed against its anchor in alternating rounds, for ratios that do not
// drift with the state of the machine.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace znsshot::bench {

// Median microseconds per call of the anchor and of the body.
struct Paired {
  double anchorMicros;
  double micros;
  double TimeMultiple() const { return micros / anchorMicros; }  // below 1: faster than the anchor
  double Throughput() const { return anchorMicros / micros; }    // above 1: faster than the anchor
};

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline double RoundMicros(int calls, const std::function<void()>& body) {
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) body();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() / calls;
}

// Rounds of `calls` calls, the anchor's and the body's taking turns: both see the same other work and
// clock speed, which on a shared machine move by more than the differences measured.
inline Paired PairedMedians(int rounds, int calls, const std::function<void()>& anchor,
                            const std::function<void()>& body) {
  std::vector<double> anchorRounds, bodyRounds;
  for (int r = 0; r < rounds; ++r) {
    anchorRounds.push_back(RoundMicros(calls, anchor));
    bodyRounds.push_back(RoundMicros(calls, body));
  }
  return {Median(anchorRounds), Median(bodyRounds)};
}

}  // namespace znsshot::bench
