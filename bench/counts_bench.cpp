// The counts functions of the library beside its typical solve, through
// libdorvel.so: the estimate of a play's judgement counts (the example
// play, 950/40/5/5 on 30/80/130) and the bound of the typical question.
// The same play's estimate with its core estimate and fit check
// (dorvel_estimate_fit). Counters estimate_per_solve, fit_per_solve and
// bound_per_solve: their time over that of dorvel_solve on the typical
// case, timed side by side.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cases.h"
#include "dorvel/dorvel.h"
#include "side_by_side.h"

namespace bench {
namespace {

void BM_LibraryEstimatePerSolve(benchmark::State& state) {
  const SolveInputs in = Opaque(kTypical);
  double x = 0.0, deviation = 0.0, low = 0.0, high = 0.0;
  const auto [estimate_ns, solve_ns] = NsPerCallSideBySide(
      state,
      [&] {
        return dorvel_estimate(950, 40, 5, 5, in.w300, in.w100, in.w50, 0, &deviation, &low, &high);
      },
      [&] { return dorvel_solve(in.target, in.circles, in.w300, in.w100, in.w50, &x); });
  state.counters["estimate_ns"] = estimate_ns;
  state.counters["solve_ns"] = solve_ns;
  state.counters["estimate_per_solve"] = estimate_ns / solve_ns;
}

void BM_LibraryEstimateFitPerSolve(benchmark::State& state) {
  const SolveInputs in = Opaque(kTypical);
  double x = 0.0;
  dorvel_estimate_result result;
  const auto [fit_ns, solve_ns] = NsPerCallSideBySide(
      state,
      [&] { return dorvel_estimate_fit(950, 40, 5, 5, in.w300, in.w100, in.w50, 0, &result); },
      [&] { return dorvel_solve(in.target, in.circles, in.w300, in.w100, in.w50, &x); });
  state.counters["fit_ns"] = fit_ns;
  state.counters["solve_ns"] = solve_ns;
  state.counters["fit_per_solve"] = fit_ns / solve_ns;
}

void BM_LibraryBoundPerSolve(benchmark::State& state) {
  const SolveInputs in = Opaque(kTypical);
  double x = 0.0, deviation = 0.0;
  const auto [bound_ns, solve_ns] = NsPerCallSideBySide(
      state,
      [&] { return dorvel_bound(in.target, in.circles, in.w300, in.w100, in.w50, &deviation); },
      [&] { return dorvel_solve(in.target, in.circles, in.w300, in.w100, in.w50, &x); });
  state.counters["bound_ns"] = bound_ns;
  state.counters["solve_ns"] = solve_ns;
  state.counters["bound_per_solve"] = bound_ns / solve_ns;
}

BENCHMARK(BM_LibraryEstimatePerSolve);
BENCHMARK(BM_LibraryEstimateFitPerSolve);
BENCHMARK(BM_LibraryBoundPerSolve);

}  // namespace
}  // namespace bench
