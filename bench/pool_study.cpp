// The pooled estimate's 99% range, checked by simulation (run by hand, not
// a test: the figures are reported, not asserted):
//
//   build/bench/dorvel_pool_study [pools per cell, default 2000]
//
// Pools of k plays (k = 1, 10, 50) of one player whose hit errors are
// normal with deviation s, each play on windows of its own (overall
// difficulty 5 to 10 in tenths: 80 - 6 OD, 140 - 8 OD, 200 - 10 OD) and of
// 300 to 1,500 circles, each circle judged by its error exactly; fixed
// seed. For each cell of s and k, with and without the misses counted: the
// share of pools whose range holds s, and the range's mean width over s;
// and the same for the core estimate, where it exists.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "dorvel/dorvel.h"

namespace {

struct Play {
  double n300, n100, n50, nmiss, w300, w100, w50;
};

Play Draw(std::mt19937_64& random, double deviation) {
  std::uniform_int_distribution<int> od_tenths(50, 100), circles(300, 1500);
  const double od = od_tenths(random) / 10.0;
  Play p{0, 0, 0, 0, 80 - 6 * od, 140 - 8 * od, 200 - 10 * od};
  std::normal_distribution<double> error(0.0, deviation);
  for (int i = circles(random); i > 0; --i) {
    const double e = std::fabs(error(random));
    (e < p.w300 ? p.n300 : e < p.w100 ? p.n100 : e < p.w50 ? p.n50 : p.nmiss) += 1;
  }
  return p;
}

struct Tally {
  int pools = 0, covered = 0;
  double width = 0;
  void Add(double low, double high, double deviation) {
    ++pools;
    covered += low <= deviation && deviation <= high;
    width += (high - low) / deviation;
  }
  void Print() const {
    std::printf("  %6.2f%% (%5.1f%% wide)", 100.0 * covered / pools, 100 * width / pools);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int per_cell = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::mt19937_64 random(20270101);
  std::printf(
      "pooled estimate's 99%% range: share of pools holding the true deviation"
      " (mean width / deviation), %d pools a cell\n",
      per_cell);
  std::printf("%6s %4s %-8s  %-24s  %-24s\n", "s (ms)", "k", "misses", "estimate", "core");
  for (const double deviation : {8.0, 15.0, 30.0}) {
    for (const int k : {1, 10, 50}) {
      for (const int misses : {0, 1}) {
        Tally estimate, core;
        for (int n = 0; n < per_cell; ++n) {
          dorvel_pool* pool = nullptr;
          if (dorvel_pool_new(misses, &pool) != DORVEL_OK) return 1;
          for (int i = 0; i < k; ++i) {
            const Play p = Draw(random, deviation);
            dorvel_pool_add(pool, p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50);
          }
          dorvel_pool_result r;
          if (dorvel_pool_estimate(pool, &r) == DORVEL_OK) {
            estimate.Add(r.low, r.high, deviation);
            if (r.core_status == DORVEL_OK) core.Add(r.core_low, r.core_high, deviation);
          }
          dorvel_pool_free(pool);
        }
        std::printf("%6.0f %4d %-8s", deviation, k, misses ? "counted" : "no");
        estimate.Print();
        core.Print();
        std::printf("\n");
      }
    }
  }
  return 0;
}
