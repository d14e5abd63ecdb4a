// Checks of the estimate from judgement counts, run by hand (not a
// test: the figures are reported, not asserted):
//
//   build/bench/dorvel_estimate_study [shape plays, default 1000] [plays a cell, default 10000]
//
// 1. The likelihood's shape: for plays drawn at many deviations and circle
//    counts on realistic windows, for counts drawn at random, and for sums
//    over pools of such plays, the log-likelihood on a fine grid of log x,
//    counting those where it has more than one peak (a rise after a fall
//    beyond rounding).
// 2. The 99% ranges' coverage: plays with normal hit errors (fixed seed,
//    on every core), the share of them whose range holds the true
//    deviation: the estimate with and without the misses counted, and the
//    core estimate; the same on plays with 0.5% of far-off hits (of the
//    deviation of the other 99.5%); and how often the fit check fails at
//    the 1% level on both kinds of play.
// 3. The examples' figures.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "counts.h"
#include "dorvel/dorvel.h"
#include "likelihood.h"

namespace {

struct Windows {
  double w300, w100, w50;
};

// The hit windows of overall difficulty 0 to 10 in the common scheme
// (80 - 6 OD, 140 - 8 OD, 200 - 10 OD), and the windows of the examples.
const Windows kWindows[] = {{80, 140, 200}, {62, 116, 170}, {44, 92, 140}, {30, 80, 130},
                            {26, 60, 100},  {20, 60, 100},  {16, 46, 76},  {14, 52, 90}};

dorvel_internal::library::Counts Play(std::mt19937_64& random, double deviation, int circles,
                                      const Windows& w) {
  std::normal_distribution<double> error(0.0, deviation);
  dorvel_internal::library::Counts counts{0, 0, 0, 0};
  for (int i = 0; i < circles; ++i) {
    const double e = std::fabs(error(random));
    if (e < w.w300) {
      counts.n300 += 1;
    } else if (e < w.w100) {
      counts.n100 += 1;
    } else if (e < w.w50) {
      counts.n50 += 1;
    } else {
      counts.nmiss += 1;
    }
  }
  return counts;
}

// Peaks of the log-likelihood of the plays' sum over t from a deviation of
// 1000 times the widest 50 window to a 40th of the narrowest 300 window:
// the number of falls followed by a rise, each beyond a relative 1e-12 of
// the values.
int Peaks(const std::vector<dorvel_internal::library::PlayTerm>& plays, bool count_misses) {
  const dorvel_internal::library::Likelihood likelihood(
      dorvel_internal::library::Terms(plays.data(), plays.size(), false), count_misses);
  double widest = 0, narrowest = INFINITY;
  for (const dorvel_internal::library::PlayTerm& play : plays) {
    widest = std::max(widest, play.w50), narrowest = std::min(narrowest, play.w300);
  }
  const double first = -std::log(1000 * widest), last = std::log(40 / narrowest);
  constexpr int kPoints = 4000;
  int peaks = 0;
  bool rising = true;
  double previous = likelihood.At(first).value;
  for (int i = 1; i <= kPoints; ++i) {
    const double value = likelihood.At(first + (last - first) * i / kPoints).value;
    const double noise = 1e-12 * (std::fabs(value) + std::fabs(previous)) + 1e-300;
    if (rising && value < previous - noise) {
      rising = false, ++peaks;
    } else if (!rising && value > previous + noise) {
      rising = true;
    }
    if (std::isfinite(value) || value != previous) previous = value;
  }
  return peaks + (rising ? 1 : 0);  // still rising at the end: a top there
}

int Peaks(const dorvel_internal::library::Counts& counts, const Windows& w, bool count_misses) {
  return Peaks({{counts, w.w300, w.w100, w.w50}}, count_misses);
}

void ShapeStudy(std::mt19937_64& random, int plays) {
  long tried = 0, several[2] = {0, 0};
  const double deviations[] = {3, 8, 15, 25, 40, 70, 150};
  const int circle_counts[] = {5, 30, 300, 3000, 30000};
  for (const Windows& w : kWindows) {
    for (const double deviation : deviations) {
      for (const int circles : circle_counts) {
        for (int p = 0; p < plays / 50 + 1; ++p) {
          const dorvel_internal::library::Counts counts = Play(random, deviation, circles, w);
          for (int misses = 0; misses < 2; ++misses) {
            if (misses == 0 && counts.n300 + counts.n100 + counts.n50 == 0) continue;
            if (Peaks(counts, w, misses != 0) > 1) {
              ++several[misses];
              std::printf("  several peaks: %g/%g/%g/%g on %g/%g/%g%s\n", counts.n300, counts.n100,
                          counts.n50, counts.nmiss, w.w300, w.w100, w.w50,
                          misses ? " with misses" : "");
            }
          }
          ++tried;
        }
      }
    }
  }
  std::printf("shape: %ld simulated plays, several peaks without misses %ld, with misses %ld\n",
              tried, several[0], several[1]);
}

// Counts that no normal play gives: every split of up to 60 judgements.
void RandomCountsShapeStudy(std::mt19937_64& random, int plays) {
  long random_tried = 0, random_several = 0;
  std::uniform_int_distribution<int> count(0, 60);
  for (int p = 0; p < plays * 10; ++p) {
    const dorvel_internal::library::Counts counts{double(count(random)), double(count(random)),
                                                  double(count(random)), double(count(random))};
    if (counts.n300 + counts.n100 + counts.n50 == 0) continue;
    const Windows& w = kWindows[p % (sizeof kWindows / sizeof kWindows[0])];
    for (int misses = 0; misses < 2; ++misses) {
      ++random_tried;
      if (Peaks(counts, w, misses != 0) > 1) ++random_several;
    }
  }
  std::printf("shape: %ld random counts (both ways), several peaks %ld\n", random_tried,
              random_several);
}

// Pools of 2 to 4 plays, each on windows of its own and at a deviation of
// its own (a player whose timing changed: the hardest case for one peak),
// as the pool estimates them: the sum's peaks.
void PooledShapeStudy(std::mt19937_64& random, int plays) {
  const double deviations[] = {3, 8, 15, 25, 40, 70, 150};
  const int circle_counts[] = {5, 30, 300, 3000, 30000};
  long tried = 0, several[2] = {0, 0};
  for (int p = 0; p < plays * 2; ++p) {
    std::vector<dorvel_internal::library::PlayTerm> pool;
    const int size = 2 + int(random() % 3);
    for (int i = 0; i < size; ++i) {
      const Windows& w = kWindows[random() % (sizeof kWindows / sizeof kWindows[0])];
      const dorvel_internal::library::Counts counts =
          Play(random, deviations[random() % 7], circle_counts[random() % 5], w);
      pool.push_back({counts, w.w300, w.w100, w.w50});
    }
    for (int misses = 0; misses < 2; ++misses) {
      double hits = 0;
      for (const auto& play : pool) hits += play.counts.n300 + play.counts.n100 + play.counts.n50;
      if (misses == 0 && hits == 0) continue;
      if (Peaks(pool, misses != 0) > 1) {
        ++several[misses];
        std::printf("  several peaks in a pool of %zu%s:", pool.size(),
                    misses ? " with misses" : "");
        for (const auto& play : pool) {
          std::printf(" %g/%g/%g/%g on %g/%g/%g;", play.counts.n300, play.counts.n100,
                      play.counts.n50, play.counts.nmiss, play.w300, play.w100, play.w50);
        }
        std::printf("\n");
      }
    }
    ++tried;
  }
  std::printf(
      "shape: %ld pools of 2 to 4 plays at deviations of their own, several peaks "
      "without misses %ld, with misses %ld\n",
      tried, several[0], several[1]);
}

// The judgements' probabilities under normal errors of deviation s, with a
// share `far` of hits instead spread evenly over the 50 window.
struct Mix {
  double p[4];
};

Mix Probabilities(double s, const Windows& w, double far) {
  const double a300 = std::erf(w.w300 / (s * std::sqrt(2.0)));
  const double a100 = std::erf(w.w100 / (s * std::sqrt(2.0)));
  const double a50 = std::erf(w.w50 / (s * std::sqrt(2.0)));
  const double normal[4] = {a300, a100 - a300, a50 - a100, std::erfc(w.w50 / (s * std::sqrt(2.0)))};
  const double even[4] = {w.w300 / w.w50, (w.w100 - w.w300) / w.w50, (w.w50 - w.w100) / w.w50, 0};
  Mix mix;
  for (int i = 0; i < 4; ++i) mix.p[i] = (1 - far) * normal[i] + far * even[i];
  return mix;
}

// A play's counts: multinomial over the four judgements, drawn as a chain
// of binomials (the same distribution as judging each circle).
dorvel_internal::library::Counts Draw(std::mt19937_64& random, const Mix& mix, int circles) {
  double left = circles, mass = 1, c[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const double p = mass > 0 ? std::min(1.0, mix.p[i] / mass) : 0;
    c[i] = double(std::binomial_distribution<long>(long(left), p)(random));
    left -= c[i], mass -= mix.p[i];
  }
  c[3] = left;
  return {c[0], c[1], c[2], c[3]};
}

// Runs cell(i) for i < cells on every core; each cell seeds its own
// generator from the study's seed and its index, so the figures do not
// depend on the number of threads.
template <typename Cell>
void OnAllCores(int cells, const Cell& cell) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < cores; ++t) {
    threads.emplace_back([&] {
      for (int i; (i = next++) < cells;) cell(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

const Windows kStudyWindows[] = {{30, 80, 130}, {14, 52, 90}, {80, 140, 200}};
const double kStudyDeviations[] = {8, 15, 25, 40, 60};
const int kStudyCircles[] = {100, 1000, 10000};
constexpr int kStudyCells = 3 * 5 * 3;

struct CellSetting {
  Windows w;
  double deviation;
  int circles;
};

CellSetting Setting(int i) {
  return {kStudyWindows[i / 15], kStudyDeviations[i / 3 % 5], kStudyCircles[i % 3]};
}

// Coverage of the 99% ranges (the estimate without and with the misses,
// and the core estimate) of the normal errors' deviation, and how often the
// fit check fails at the 1% level, on pure normal plays and on plays with
// 0.5% of far-off hits. Each figure is kept [far][misses], the core's as
// misses = 2.
struct CellFigures {
  long held[2][3] = {}, estimated[2][3] = {};
  long checked[2][2] = {}, failed[2][2] = {};
};

void CoverageAndFitStudy(int plays) {
  std::vector<CellFigures> figures(kStudyCells);
  OnAllCores(kStudyCells, [&](int i) {
    const CellSetting cell = Setting(i);
    std::mt19937_64 random(20261224 + 7919 * i);
    CellFigures& f = figures[i];
    for (int far = 0; far < 2; ++far) {
      const Mix mix = Probabilities(cell.deviation, cell.w, far ? 0.005 : 0);
      for (int p = 0; p < plays; ++p) {
        const dorvel_internal::library::Counts c = Draw(random, mix, cell.circles);
        for (int misses = 0; misses < 2; ++misses) {
          dorvel_estimate_result r;
          if (dorvel_estimate_fit(c.n300, c.n100, c.n50, c.nmiss, cell.w.w300, cell.w.w100,
                                  cell.w.w50, misses, &r) != DORVEL_OK) {
            continue;
          }
          if (r.fit_df > 0) {
            ++f.checked[far][misses];
            if (r.fit_p < 0.01) ++f.failed[far][misses];
          }
          ++f.estimated[far][misses];
          if (r.low <= cell.deviation && cell.deviation <= r.high) ++f.held[far][misses];
          if (misses == 0 && r.core_status == DORVEL_OK) {
            ++f.estimated[far][2];
            if (r.core_low <= cell.deviation && cell.deviation <= r.core_high) ++f.held[far][2];
          }
        }
      }
    }
  });
  std::printf(
      "coverage and fit check (%d plays a cell, each way): share of 99%% ranges holding the\n"
      "normal errors' deviation, and share of checked plays whose fit check fails at 1%%, on\n"
      "normal plays and with 0.5%% of hits spread evenly over the 50 window (far-off)\n",
      plays);
  std::printf(
      "  windows      dev  circles | range: hits  misses  core | fails: hits  misses | "
      "far-off range: hits  core | far-off fails: hits  misses\n");
  const auto share = [](long part, long whole) { return whole ? double(part) / whole : NAN; };
  for (int i = 0; i < kStudyCells; ++i) {
    const CellSetting cell = Setting(i);
    const CellFigures& f = figures[i];
    std::printf(
        "  %3g/%3g/%3g  %3g  %7d | %11.4f  %6.4f  %5.4f | %11.4f  %6.4f | %19.4f  %4.4f | "
        "%19.4f  %6.4f\n",
        cell.w.w300, cell.w.w100, cell.w.w50, cell.deviation, cell.circles,
        share(f.held[0][0], f.estimated[0][0]), share(f.held[0][1], f.estimated[0][1]),
        share(f.held[0][2], f.estimated[0][2]), share(f.failed[0][0], f.checked[0][0]),
        share(f.failed[0][1], f.checked[0][1]), share(f.held[1][0], f.estimated[1][0]),
        share(f.held[1][2], f.estimated[1][2]), share(f.failed[1][0], f.checked[1][0]),
        share(f.failed[1][1], f.checked[1][1]));
  }
}

// The examples' figures: the estimate from all hits, the core estimate,
// the fit check, and the 50s that normal errors at the estimate predict.
void ExampleFigures() {
  const double examples[][4] = {{950, 40, 5, 5}, {900, 80, 15, 5}};
  const Windows w = {30, 80, 130};
  for (const auto& c : examples) {
    dorvel_estimate_result r;
    if (dorvel_estimate_fit(c[0], c[1], c[2], c[3], w.w300, w.w100, w.w50, 0, &r) != DORVEL_OK) {
      continue;
    }
    const Mix at = Probabilities(r.deviation, w, 0);
    const double hits = c[0] + c[1] + c[2];
    std::printf(
        "example %g/%g/%g/%g on 30/80/130: estimate %.2f ms (%.2f to %.2f), core %.2f ms (%.2f "
        "to %.2f), fit statistic %.1f, p %.3g; 50s predicted at the estimate %.4f of %g\n",
        c[0], c[1], c[2], c[3], r.deviation, r.low, r.high, r.core, r.core_low, r.core_high,
        r.fit_statistic, r.fit_p, hits * at.p[2] / (at.p[0] + at.p[1] + at.p[2]), c[2]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int plays = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int cell_plays = argc > 2 ? std::atoi(argv[2]) : 10000;
  std::mt19937_64 random(20261224);
  ShapeStudy(random, plays);
  RandomCountsShapeStudy(random, plays);
  PooledShapeStudy(random, plays);
  CoverageAndFitStudy(cell_plays);
  ExampleFigures();
  return 0;
}
