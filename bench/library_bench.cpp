// Benchmarks of the library as other programs call it, through the shared
// library libdorvel.so: one typical solve, and the array solve over many
// realistic rows, each beside the module called directly on the same
// inputs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_context.h"
#include "cases.h"
#include "dorvel/dorvel.h"
#include "dorvel/solver.h"
#include "realistic_rows.h"
#include "side_by_side.h"

namespace bench {
namespace {

void BM_LibrarySolve(benchmark::State& state) {
  const SolveInputs in = Opaque(kTypical);
  double result = 0.0;
  for (auto _ : state) {
    const int32_t status = dorvel_solve(in.target, in.circles, in.w300, in.w100, in.w50, &result);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(result);
  }
}

// Library solves and module solves (dorvel() on the context of the other
// benchmarks, as BM_SolveTypical makes them) side by side. Counter
// library_per_solve: library time over module time.
void BM_LibraryPerSolve_Typical(benchmark::State& state) {
  const RuntimeContext context = Context();
  const SolveInputs in = Opaque(kTypical);
  double result = 0.0;
  const auto [library_ns, module_ns] = NsPerCallSideBySide(
      state, [&] { return dorvel_solve(in.target, in.circles, in.w300, in.w100, in.w50, &result); },
      [&] { return dorvel(context, in.target, in.circles, in.w300, in.w100, in.w50, &result); });
  state.counters["library_ns"] = library_ns;
  state.counters["module_ns"] = module_ns;
  state.counters["library_per_solve"] = library_ns / module_ns;
}

// 100,000 of the realistic questions, made once.
const Rows& RealisticRows() {
  static const Rows rows = MakeRealisticRows(100000);
  return rows;
}

// Counter ns_per_row: the time of one row.
void BM_LibrarySolveArray(benchmark::State& state) {
  Rows rows = RealisticRows();
  const size_t n = rows.accuracy.size();
  size_t failed = 0;
  for (auto _ : state) {
    failed =
        dorvel_solve_array(n, rows.accuracy.data(), rows.circles.data(), rows.w300.data(),
                           rows.w100.data(), rows.w50.data(), rows.x.data(), rows.status.data());
    benchmark::ClobberMemory();
  }
  if (failed != 0) state.SkipWithError("rows failed");
  state.counters["ns_per_row"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same rows solved by the module directly, one dorvel() call a row.
void BM_SolveRows(benchmark::State& state) {
  Rows rows = RealisticRows();
  const RuntimeContext context = Context();
  const size_t n = rows.accuracy.size();
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      rows.status[i] = dorvel(context, rows.accuracy[i], rows.circles[i], rows.w300[i],
                              rows.w100[i], rows.w50[i], &rows.x[i]);
    }
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_row"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The array solve over a block of rows, the module's row-by-row solves of
// the same rows, and as many typical solves of the module (what
// BM_SolveTypical times), in turn, each batch timed on its own. Counters:
// array_per_module and array_per_typical, the array's time over each.
void BM_LibraryArrayPerSolveRows(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr size_t kBlock = 1000;
  Rows rows = RealisticRows();
  const RuntimeContext context = Context();
  const SolveInputs in = Opaque(kTypical);
  const size_t blocks = rows.accuracy.size() / kBlock;
  Clock::duration array_time{}, module_time{}, typical_time{};
  auto array_batch = [&](size_t b) {
    const Clock::time_point start = Clock::now();
    const size_t at = b * kBlock;
    benchmark::DoNotOptimize(dorvel_solve_array(kBlock, &rows.accuracy[at], &rows.circles[at],
                                                &rows.w300[at], &rows.w100[at], &rows.w50[at],
                                                &rows.x[at], &rows.status[at]));
    benchmark::ClobberMemory();
    array_time += Clock::now() - start;
  };
  auto module_batch = [&](size_t b) {
    const Clock::time_point start = Clock::now();
    for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) {
      rows.status[i] = dorvel(context, rows.accuracy[i], rows.circles[i], rows.w300[i],
                              rows.w100[i], rows.w50[i], &rows.x[i]);
    }
    benchmark::ClobberMemory();
    module_time += Clock::now() - start;
  };
  auto typical_batch = [&] {
    const Clock::time_point start = Clock::now();
    double result = 0.0;
    for (size_t i = 0; i < kBlock; ++i) {
      benchmark::DoNotOptimize(
          dorvel(context, in.target, in.circles, in.w300, in.w100, in.w50, &result));
      benchmark::ClobberMemory();
    }
    typical_time += Clock::now() - start;
  };
  size_t block = 0;
  int turn = 0;
  for (auto _ : state) {
    // The three batches in a rotating order, so that none always runs first.
    for (int k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0:
          array_batch(block);
          break;
        case 1:
          module_batch(block);
          break;
        default:
          typical_batch();
      }
    }
    turn = (turn + 1) % 3;
    block = (block + 1) % blocks;
  }
  const double n = static_cast<double>(state.iterations()) * kBlock;
  const double array_ns = std::chrono::duration<double, std::nano>(array_time).count();
  const double module_ns = std::chrono::duration<double, std::nano>(module_time).count();
  const double typical_ns = std::chrono::duration<double, std::nano>(typical_time).count();
  state.counters["array_ns_per_row"] = array_ns / n;
  state.counters["module_ns_per_row"] = module_ns / n;
  state.counters["typical_ns"] = typical_ns / n;
  state.counters["array_per_module"] = array_ns / module_ns;
  state.counters["array_per_typical"] = array_ns / typical_ns;
}

BENCHMARK(BM_LibrarySolve);
BENCHMARK(BM_LibraryPerSolve_Typical);
BENCHMARK(BM_LibrarySolveArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryArrayPerSolveRows);

}  // namespace
}  // namespace bench
