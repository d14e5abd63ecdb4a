// The batch against the array solve on the same realistic rows, through
// libdorvel.so: a plain solve must cost no more a row through the batch
// (its columns with strides, its per-row status and NaN figures) than
// through dorvel_solve_array.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "dorvel/dorvel.h"
#include "realistic_rows.h"

namespace bench {
namespace {

// Blocks of rows through the batch (x asked for, as the array gives) and through
// the array solve, in alternating order, each timed on its own. Counter
// batch_per_array: the batch's time over the array's.
void BM_BatchPerSolveArray(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr size_t kBlock = 1000, kBlocks = 100;
  Rows rows = MakeRealisticRows(kBlock * kBlocks);
  Clock::duration batch_time{}, array_time{};
  auto run_batch = [&](size_t at) {
    dorvel_batch batch{};
    batch.rows = kBlock;
    batch.accuracy = {&rows.accuracy[at], 1};
    batch.circles = {&rows.circles[at], 1};
    batch.w300 = {&rows.w300[at], 1};
    batch.w100 = {&rows.w100[at], 1};
    batch.w50 = {&rows.w50[at], 1};
    batch.x = {&rows.x[at], 1};
    batch.status = &rows.status[at];
    batch.status_stride = 1;
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(dorvel_batch_run(&batch));
    benchmark::ClobberMemory();
    batch_time += Clock::now() - start;
  };
  auto run_array = [&](size_t at) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(dorvel_solve_array(kBlock, &rows.accuracy[at], &rows.circles[at],
                                                &rows.w300[at], &rows.w100[at], &rows.w50[at],
                                                &rows.x[at], &rows.status[at]));
    benchmark::ClobberMemory();
    array_time += Clock::now() - start;
  };
  size_t block = 0;
  bool batch_first = true;
  for (auto _ : state) {
    const size_t at = block * kBlock;
    if (batch_first) {
      run_batch(at);
      run_array(at);
    } else {
      run_array(at);
      run_batch(at);
    }
    batch_first = !batch_first;
    block = (block + 1) % kBlocks;
  }
  const double n = static_cast<double>(state.iterations()) * kBlock;
  const double batch_ns = std::chrono::duration<double, std::nano>(batch_time).count();
  const double array_ns = std::chrono::duration<double, std::nano>(array_time).count();
  state.counters["batch_ns_per_row"] = batch_ns / n;
  state.counters["array_ns_per_row"] = array_ns / n;
  state.counters["batch_per_array"] = batch_ns / array_ns;
}

BENCHMARK(BM_BatchPerSolveArray);

}  // namespace
}  // namespace bench
