// Timing of two calls side by side, for the benchmarks that report one
// call's time over another's.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

#include "baseline.h"

namespace bench {

// Keeps the compiler from seeing the inputs as constants.
inline SolveInputs Opaque(SolveInputs in) {
  benchmark::DoNotOptimize(in);
  return in;
}

// Calls of `first` and of `second` in alternating batches, the order
// swapped every iteration and each batch timed on its own, so that both see
// the same machine state. Returns the time of one call of each, in ns.
template <typename First, typename Second>
std::pair<double, double> NsPerCallSideBySide(benchmark::State& state, First first,
                                              Second second) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 64;
  Clock::duration first_time{};
  Clock::duration second_time{};
  auto batch = [](auto call, Clock::duration& time) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(call());
      benchmark::ClobberMemory();
    }
    time += Clock::now() - start;
  };
  bool first_first = true;
  for (auto _ : state) {
    if (first_first) {
      batch(first, first_time);
      batch(second, second_time);
    } else {
      batch(second, second_time);
      batch(first, first_time);
    }
    first_first = !first_first;
  }
  const double calls = static_cast<double>(state.iterations()) * kBatch;
  return {std::chrono::duration<double, std::nano>(first_time).count() / calls,
          std::chrono::duration<double, std::nano>(second_time).count() / calls};
}

}  // namespace bench
