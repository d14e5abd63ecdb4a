// The limit's cost across its inputs, through libdorvel.so, as ratios to
// the typical solve (95% over 1,000 circles on 30/80/130), run by hand
// pinned to one CPU:
//   taskset -c 14 build/bench/dorvel_limit_grid
// Prints the table of 30/80/130 over 100, 1,000 and 10,000 circles, then
// over the whole grid (accuracies 0.001 to 0.9999, circles 1 to 10^7, four
// pairs of windows, a band of zero width and plays of mostly misses among
// them) the median, the slowest cell and how many cells pass 0.3 ms.
// Each cell is the least of three calls' times (the first fills the caches).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "dorvel/dorvel.h"

namespace {

using Clock = std::chrono::steady_clock;

double LimitMs(double accuracy, double circles, const double w[3]) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    double deviation = 0;
    const auto start = Clock::now();
    dorvel_limit(accuracy, circles, w[0], w[1], w[2], &deviation);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

double TypicalSolveMs() {
  constexpr int kCalls = 20000;
  volatile double sink = 0;  // keeps the calls
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    double x = 0;
    dorvel_solve(0.95 + i * 1e-9, 1000, 30, 80, 130, &x);
    sink = sink + x;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return ms / kCalls;
}

}  // namespace

int main() {
  const double solve = TypicalSolveMs();
  std::printf("typical solve %.2f us\n\n", solve * 1000);
  const double table_accuracies[] = {0.01, 0.05, 0.15, 0.3, 0.5, 0.8, 0.95, 0.99};
  const double typical[3] = {30, 80, 130};
  std::printf("| circles |");
  for (const double a : table_accuracies) std::printf(" %g |", a);
  std::printf("\n|---|");
  for (size_t i = 0; i < std::size(table_accuracies); ++i) std::printf("---|");
  std::printf("\n");
  for (const double circles : {100.0, 1000.0, 10000.0}) {
    std::printf("| %g |", circles);
    for (const double a : table_accuracies)
      std::printf(" %.0f |", LimitMs(a, circles, typical) / solve);
    std::printf("\n");
  }

  const double accuracies[] = {0.001, 0.01, 0.05, 0.15, 0.3, 0.5, 0.8, 0.95, 0.99, 0.999, 0.9999};
  const double circles_grid[] = {1, 3, 10, 30, 100, 300, 1000, 3000, 1e4, 3e4, 1e5, 1e6, 1e7};
  const double windows[][3] = {{30, 80, 130}, {14, 52, 90}, {80, 140, 200}, {0.001, 0.001, 87}};
  std::vector<double> all;
  double worst = 0, worst_a = 0, worst_n = 0;
  const double* worst_w = windows[0];
  for (const auto& w : windows) {
    for (const double circles : circles_grid) {
      for (const double a : accuracies) {
        const double ms = LimitMs(a, circles, w);
        all.push_back(ms);
        if (ms > worst) worst = ms, worst_a = a, worst_n = circles, worst_w = w;
      }
    }
  }
  std::sort(all.begin(), all.end());
  const auto over = std::count_if(all.begin(), all.end(), [](double ms) { return ms > 0.3; });
  std::printf(
      "\n%zu cells: median %.0f solves (%.3f ms); slowest %.0f solves (%.3f ms: %g over %g on "
      "%g/%g/%g); %td cells over 0.3 ms\n",
      all.size(), all[all.size() / 2] / solve, all[all.size() / 2], worst / solve, worst, worst_a,
      worst_n, worst_w[0], worst_w[1], worst_w[2], over);
}
