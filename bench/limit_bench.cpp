// The limit beside the typical solve, through libdorvel.so: the typical
// question (95% over 1,000 circles on 30/80/130), over 100 and 10,000
// circles, 80% over 4,000 (where the tail's series is used at the answer)
// and with unbounded circles (the mean score's crossing). Counter
// limit_per_solve: the limit's time over that of dorvel_solve on the
// typical case, timed side by side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "cases.h"
#include "dorvel/dorvel.h"
#include "side_by_side.h"

namespace bench {
namespace {

struct LimitQuestion {
  double accuracy, circles;
};

constexpr LimitQuestion kLimitQuestions[] = {
    {0.95, 1000}, {0.95, 100}, {0.95, 10000}, {0.8, 4000}, {0.95, INFINITY}};

void BM_LibraryLimitPerSolve(benchmark::State& state) {
  const SolveInputs in = Opaque(kTypical);
  const LimitQuestion question = kLimitQuestions[state.range(0)];
  double x = 0.0, deviation = 0.0;
  const auto [limit_ns, solve_ns] = NsPerCallSideBySide(
      state,
      [&] {
        return dorvel_limit(question.accuracy, question.circles, in.w300, in.w100, in.w50,
                            &deviation);
      },
      [&] { return dorvel_solve(in.target, in.circles, in.w300, in.w100, in.w50, &x); });
  state.SetLabel(std::to_string(question.accuracy) + " over " + std::to_string(question.circles));
  state.counters["limit_ns"] = limit_ns;
  state.counters["solve_ns"] = solve_ns;
  state.counters["limit_per_solve"] = limit_ns / solve_ns;
}

BENCHMARK(BM_LibraryLimitPerSolve)->DenseRange(0, 4);

}  // namespace
}  // namespace bench
