// Benchmarks of whole solves, of the accuracy model, and of solves side by
// side with their plain-double baseline.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "baseline.h"
#include "bench_context.h"
#include "cases.h"
#include "dorvel/solver.h"
#include "module_state.h"
#include "side_by_side.h"

namespace bench {
namespace {

// The context and the opaque copy of the inputs are made before the loop, so the measured time
// holds the dorvel() call and the two keep-alive lines alone.
void Solve(benchmark::State& state, const SolveInputs& inputs) {
  const RuntimeContext context = Context();
  const SolveInputs in = Opaque(inputs);
  double result = 0.0;
  for (auto _ : state) {
    const int32_t status =
        dorvel(context, in.target, in.circles, in.w300, in.w100, in.w50, &result);
    // Both the status and the answer are marked as used; otherwise the compiler could treat work
    // behind them as dead and drop it from the loop.
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(result);
  }
}

// The loop has the same shape as the one in Solve, so the gap between a pair of reports comes from
// the call itself.
void Baseline(benchmark::State& state, const SolveInputs& inputs) {
  const SolveInputs in = Opaque(inputs);
  double result = 0.0;
  for (auto _ : state) {
    const int32_t status = BaselineSolve(in, &result);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(result);
  }
}

// Solves and baseline solves side by side. The counter solve_per_baseline
// is the time of all solves over that of all baselines.
void SolvePerBaseline(benchmark::State& state, const SolveInputs& inputs) {
  const RuntimeContext context = Context();
  const SolveInputs in = Opaque(inputs);
  double result = 0.0;
  // Both lambdas write to the one result, which is harmless because the batches run one after the
  // other. The context and inputs are captured by reference and outlive the call.
  const auto [solve_ns, baseline_ns] = NsPerCallSideBySide(
      state,
      [&] { return dorvel(context, in.target, in.circles, in.w300, in.w100, in.w50, &result); },
      [&] { return BaselineSolve(in, &result); });
  // The counters are per call, while the library's own time column is per iteration, which here
  // covers 128 calls: a batch of 64 of each.
  state.counters["solve_ns"] = solve_ns;
  state.counters["baseline_ns"] = baseline_ns;
  // Above 1 the solve is the slower: 300 ns against 200 ns gives 1.5.
  state.counters["solve_per_baseline"] = solve_ns / baseline_ns;
}

// BENCHMARK registers a function of the state alone, so each set of inputs gets a thin function
// that binds it.
void BM_SolveTypical(benchmark::State& state) {
  Solve(state, kTypical);
}
void BM_SolveNoSecant(benchmark::State& state) {
  Solve(state, kNoSecant);
}
void BM_SolveLongSecant(benchmark::State& state) {
  Solve(state, kLongSecant);
}

void BM_Baseline_SolveTypical(benchmark::State& state) {
  Baseline(state, kTypical);
}
void BM_Baseline_SolveNoSecant(benchmark::State& state) {
  Baseline(state, kNoSecant);
}
void BM_Baseline_SolveLongSecant(benchmark::State& state) {
  Baseline(state, kLongSecant);
}

void BM_SolvePerBaseline_Typical(benchmark::State& state) {
  SolvePerBaseline(state, kTypical);
}
void BM_SolvePerBaseline_NoSecant(benchmark::State& state) {
  SolvePerBaseline(state, kNoSecant);
}
void BM_SolvePerBaseline_LongSecant(benchmark::State& state) {
  SolvePerBaseline(state, kLongSecant);
}

// One evaluation of the model at the typical solve's last halving point.
void BM_AccuracyModel(benchmark::State& state) {
  const SolveInputs in = Opaque(kTypical);
  // This is 1/32, or 0.03125. Passing it through DoNotOptimize makes the compiler treat it as
  // unknown, so the model cannot be computed ahead of the loop.
  double x = 0x1p-5;
  benchmark::DoNotOptimize(x);
  double y = 0.0;
  for (auto _ : state) {
    // Context() is called within the loop here, so its cost counts in the time, unlike in Solve.
    benchmark::DoNotOptimize(
        dorvel_internal::solver::AccuracyModel(Context(), x, in.circles, in.w300, in.w100, in.w50, &y));
    benchmark::DoNotOptimize(y);
  }
}

BENCHMARK(BM_SolveTypical);
BENCHMARK(BM_Baseline_SolveTypical);
BENCHMARK(BM_SolvePerBaseline_Typical);
BENCHMARK(BM_SolveNoSecant);
BENCHMARK(BM_Baseline_SolveNoSecant);
BENCHMARK(BM_SolvePerBaseline_NoSecant);
BENCHMARK(BM_SolveLongSecant);
BENCHMARK(BM_Baseline_SolveLongSecant);
BENCHMARK(BM_SolvePerBaseline_LongSecant);
BENCHMARK(BM_AccuracyModel);

}  // namespace
}  // namespace bench
