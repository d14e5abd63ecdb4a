// The pooled estimate over K distinct windows beside one play's estimate,
// through libdorvel.so: its cost grows with the terms of the sum, one per
// windows triple. The pool holds the example play (950/40/5/5) on K
// windows triples (30/80/130 and its neighbours a hundredth of a ms
// apart), built once; each call is the estimate alone, as a rolling
// window's value at a row. Counter pool_per_estimate: its time over that
// of dorvel_estimate on the example play, timed side by side. And the
// bookkeeping of a play in and out.
#include <benchmark/benchmark.h>

#include "dorvel/dorvel.h"
#include "side_by_side.h"

namespace bench {
namespace {

void BM_PoolEstimatePerEstimate(benchmark::State& state) {
  const int windows = static_cast<int>(state.range(0));
  dorvel_pool* pool = nullptr;
  if (dorvel_pool_new(0, &pool) != DORVEL_OK) return state.SkipWithError("no pool");
  for (int i = 0; i < windows; ++i) {
    const double step = 0.01 * i;
    dorvel_pool_add(pool, 950, 40, 5, 5, 30 + step, 80 + step, 130 + step);
  }
  dorvel_pool_result result{};
  double deviation = 0.0, low = 0.0, high = 0.0;
  double w300 = 30, w100 = 80, w50 = 130;
  benchmark::DoNotOptimize(w300);
  const auto [pool_ns, estimate_ns] = NsPerCallSideBySide(
      state, [&] { return dorvel_pool_estimate(pool, &result); },
      [&] { return dorvel_estimate(950, 40, 5, 5, w300, w100, w50, 0, &deviation, &low, &high); });
  dorvel_pool_free(pool);
  state.counters["pool_ns"] = pool_ns;
  state.counters["estimate_ns"] = estimate_ns;
  state.counters["pool_per_estimate"] = pool_ns / estimate_ns;
}

BENCHMARK(BM_PoolEstimatePerEstimate)->ArgName("windows")->Arg(1)->Arg(10)->Arg(100);

// Adding a play to a pool of five windows triples, the plays cycling
// through them (as a group's rows do), and taking the one added five
// plays before out again (a moving window's pair of steps).
void BM_PoolAddAndRemove(benchmark::State& state) {
  dorvel_pool* pool = nullptr;
  if (dorvel_pool_new(0, &pool) != DORVEL_OK) return state.SkipWithError("no pool");
  for (int i = 0; i < 5; ++i) dorvel_pool_add(pool, 950, 40, 5, 5, 30 - i, 80 - i, 130 - i);
  int i = 0;
  for (auto _ : state) {
    const double step = i % 5;
    benchmark::DoNotOptimize(
        dorvel_pool_add(pool, 950, 40, 5, 5, 30 - step, 80 - step, 130 - step));
    benchmark::DoNotOptimize(
        dorvel_pool_remove(pool, 950, 40, 5, 5, 30 - step, 80 - step, 130 - step));
    ++i;
  }
  dorvel_pool_free(pool);
}

BENCHMARK(BM_PoolAddAndRemove);

}  // namespace
}  // namespace bench
