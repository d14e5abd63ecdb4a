// dorvel_bench: creates the context, initialises the solver module once,
// checks that the baseline answers exactly as dorvel() does, then runs the
// benchmarks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "baseline.h"
#include "bench_context.h"
#include "cases.h"
#include "dorvel/runtime.h"
#include "dorvel/solver.h"

namespace bench {
namespace {

RuntimeContext the_context = nullptr;

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares the baseline with dorvel() on one input: same status, same
// answer to the last bit. Prints the first difference.
bool Agrees(const SolveInputs& in) {
  double solved = -1.0;
  const int32_t status =
      dorvel(the_context, in.target, in.circles, in.w300, in.w100, in.w50, &solved);
  double baseline = -1.0;
  const int32_t baseline_status = BaselineSolve(in, &baseline);
  if (status == baseline_status && SameBits(solved, baseline)) return true;
  std::fprintf(stderr,
               "dorvel_bench: the baseline disagrees with dorvel() at T=%.17g N=%.17g "
               "windows %.17g %.17g %.17g: status %d vs %d, answer %.17g vs %.17g\n",
               in.target, in.circles, in.w300, in.w100, in.w50, static_cast<int>(status),
               static_cast<int>(baseline_status), solved, baseline);
  return false;
}

// The benchmark cases, which must also have the shape their names promise,
// and a grid of further inputs that reach both phases in many ways.
bool BaselineMatchesSolver() {
  bool ok = true;
  for (const SolveInputs& in : kAllCases) ok = Agrees(in) && ok;

  SolveTrace typical, no_secant, long_secant;
  double answer;
  BaselineSolve(kTypical, &answer, &typical);
  BaselineSolve(kNoSecant, &answer, &no_secant);
  BaselineSolve(kLongSecant, &answer, &long_secant);
  if (typical.secant_steps == 0 || no_secant.secant_steps != 0 ||
      long_secant.secant_steps < 2 * typical.secant_steps) {
    std::fprintf(stderr, "dorvel_bench: the cases no longer have the secant phases they name\n");
    ok = false;
  }

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double targets[] = {0.0, 0.3, 0.9, 0.95, 0.99, 0.99999, 1.0, 1.5, nan};
  const double circles[] = {1.0, 2.5, 1000.0, 1e6, 0.0};
  const double windows[][3] = {{30, 80, 130}, {16, 46, 76}, {1, 2, 3}, {80, 30, 130}, {0, 0, 0}};
  for (double t : targets) {
    for (double n : circles) {
      for (const auto& w : windows) ok = Agrees({"grid", t, n, w[0], w[1], w[2]}) && ok;
    }
  }
  return ok;
}

}  // namespace

RuntimeContext Context() {
  return the_context;
}
void SetContext(RuntimeContext context) {
  the_context = context;
}

}  // namespace bench

int main(int argc, char** argv) {
  RuntimeContext context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  if (context == nullptr || Initialize_dorvel(context) != kStatusSuccess) {
    std::fprintf(stderr, "dorvel_bench: cannot initialise the solver module\n");
    return 1;
  }
  bench::SetContext(context);
  if (!bench::BaselineMatchesSolver()) return 1;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Uninitialize_dorvel(context);
  return 0;
}
