// The limit's coverage, and that of the classic figure, by simulation (run
// by hand, not a test: the figures are reported, not asserted):
//
//   build/bench/dorvel_limit_study [plays per cell, default 10000]
//
// Plays with normal hit errors of a known deviation, each error judged by
// the windows (|e| < w300 a 300, < w100 a 100, < w50 a 50, else a miss),
// over a grid of windows x deviations x circle counts, with a fixed seed
// per cell. For each play, its accuracy as dorvel_counts_accuracy forms it
// and then:
//   - the limit (dorvel_limit): covered where it is at or above the true
//     deviation; at least 98.7% of plays in every cell, and at most 99.6%
//     where no single score takes more than half a percent of the plays;
//   - the classic figure (1/x of dorvel_solve) and the bound (dorvel_bound),
//     read as "a 99% upper limit": the share of plays where each is at or
//     above the true deviation.
// Then "a player of deviation D averages A": the mean simulated score at
// D = dorvel_limit(A, inf, ...) and at the classic figure for unbounded
// circles. The cells run on every core (std::thread).
//
// Beside each simulated coverage, the exact one: the limit falls as the
// score rises, so it is at or above the deviation for every score below
// some K and for none from K on, and the exact coverage is 1 - P(score >=
// K), from the library's tail (K found by bisection on the limit).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "dorvel/dorvel.h"
#include "judgements.h"
#include "score_tail.h"

namespace {

constexpr uint64_t kSeed = 20270101;

struct Windows {
  double w300, w100, w50;
};

const Windows kWindows[] = {{30, 80, 130}, {14, 52, 90}, {80, 140, 200}};
const double kDeviations[] = {8, 10, 13, 16, 20, 25, 30, 40, 50, 60};
const int kCircles[] = {10, 30, 100, 300, 1000, 3000, 10000};

struct Counts {
  double n300 = 0, n100 = 0, n50 = 0, nmiss = 0;
};

Counts Play(std::mt19937_64& random, double deviation, int circles, const Windows& w) {
  std::normal_distribution<double> error(0.0, deviation);
  Counts c;
  for (int i = 0; i < circles; ++i) {
    const double e = std::fabs(error(random));
    if (e < w.w300) {
      c.n300 += 1;
    } else if (e < w.w100) {
      c.n100 += 1;
    } else if (e < w.w50) {
      c.n50 += 1;
    } else {
      c.nmiss += 1;
    }
  }
  return c;
}

struct Cell {
  int windows, deviation, circles;
  // Results: shares of plays covered, the largest share of one score.
  double limit = 0, classic = 0, bound = 0, top_share = 0;
  double exact = 0;  // the limit's exact coverage
  int failures = 0;  // plays whose limit had a status
};

// The three figures for a score, each computed once per distinct score.
struct Figures {
  double limit, classic, bound;
};

Figures FiguresFor(double accuracy, double circles, const Windows& w, int* failures) {
  Figures f{NAN, NAN, NAN};
  if (dorvel_limit(accuracy, circles, w.w300, w.w100, w.w50, &f.limit) != DORVEL_OK) {
    ++*failures;
  }
  double x;
  if (dorvel_solve(accuracy, circles, w.w300, w.w100, w.w50, &x) == DORVEL_OK) f.classic = 1 / x;
  // A target met at every deviation: every deviation is within the figure.
  else
    f.classic = INFINITY;
  if (dorvel_bound(accuracy, circles, w.w300, w.w100, w.w50, &f.bound) != DORVEL_OK) {
    f.bound = INFINITY;
  }
  return f;
}

// Whether the limit for a score of `points` (of 6 circles) is at or above the deviation.
bool Covers(double points, double circles, const Windows& w, double deviation) {
  double limit;
  return dorvel_limit(points / (6 * circles), circles, w.w300, w.w100, w.w50, &limit) ==
             DORVEL_OK &&
         limit >= deviation;
}

double ExactCoverage(double deviation, double circles, const Windows& w) {
  // The least score whose limit is below the deviation, in (covered, not].
  double covered = 0, not_covered = 6 * circles;
  if (Covers(not_covered, circles, w, deviation)) return 1;
  while (not_covered - covered > 1) {
    const double middle = std::floor((covered + not_covered) / 2);
    (Covers(middle, circles, w, deviation) ? covered : not_covered) = middle;
  }
  using namespace dorvel_internal::library;
  const CircleOdds odds =
      CircleOddsAt(-std::log(deviation), ScaledLog(w.w300), ScaledLog(w.w100), ScaledLog(w.w50));
  return 1 - ScoreTail(odds, circles, not_covered);
}

void RunCell(Cell* cell, int plays) {
  const Windows& w = kWindows[cell->windows];
  const double deviation = kDeviations[cell->deviation];
  const int circles = kCircles[cell->circles];
  std::mt19937_64 random(kSeed +
                         1000003ull * (cell->windows * 100 + cell->deviation * 10 + cell->circles));
  std::map<double, Figures> by_score;
  std::map<double, int> seen;
  int limit = 0, classic = 0, bound = 0;
  for (int i = 0; i < plays; ++i) {
    const Counts c = Play(random, deviation, circles, w);
    double accuracy, total;
    dorvel_counts_accuracy(c.n300, c.n100, c.n50, c.nmiss, &accuracy, &total);
    auto found = by_score.find(accuracy);
    if (found == by_score.end()) {
      found = by_score.emplace(accuracy, FiguresFor(accuracy, total, w, &cell->failures)).first;
    }
    const Figures& f = found->second;
    limit += f.limit >= deviation;
    classic += f.classic >= deviation;
    bound += f.bound >= deviation;
    ++seen[accuracy];
  }
  int top = 0;
  for (const auto& [score, count] : seen) top = std::max(top, count);
  cell->limit = double(limit) / plays;
  cell->classic = double(classic) / plays;
  cell->bound = double(bound) / plays;
  cell->top_share = double(top) / plays;
  cell->exact = ExactCoverage(deviation, circles, w);
}

void RunAll(std::vector<Cell>& cells, int plays) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < cells.size();) RunCell(&cells[i], plays);
  };
  std::vector<std::thread> threads;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
}

void PrintTable(const std::vector<Cell>& cells, const char* title, double Cell::*share, bool mark) {
  std::printf("\n%s\n", title);
  for (size_t wi = 0; wi < std::size(kWindows); ++wi) {
    const Windows& w = kWindows[wi];
    std::printf("\n%g/%g/%g | ", w.w300, w.w100, w.w50);
    for (const int n : kCircles) std::printf("%d | ", n);
    std::printf("\n---|");
    for (size_t i = 0; i < std::size(kCircles); ++i) std::printf("---|");
    std::printf("\n");
    for (size_t di = 0; di < std::size(kDeviations); ++di) {
      std::printf("%g ms | ", kDeviations[di]);
      for (size_t ni = 0; ni < std::size(kCircles); ++ni) {
        for (const Cell& c : cells) {
          if (c.windows != int(wi) || c.deviation != int(di) || c.circles != int(ni)) continue;
          // * a cell where one score takes more than half a percent of the plays.
          std::printf("%.2f%s | ", 100 * (c.*share), mark && c.top_share > 0.005 ? "*" : "");
        }
      }
      std::printf("\n");
    }
  }
}

// The example's sentence, "with 95% over n circles the deviation is at most
// D, with 99% confidence", at a player whose deviation is exactly D: the
// share of plays that reach 95% all the same (1% for a true 99% limit).
void Example(int plays) {
  const Windows w = {30, 80, 130};
  std::printf("\nPlays of a player at exactly D that reach 95%% on 30/80/130 (%d plays)\n\n",
              plays);
  std::printf("circles | classic s | reach 95%% | limit | reach 95%%\n---|---|---|---|---\n");
  std::mt19937_64 random(kSeed + 7);
  for (const int circles : {1000, 10000}) {
    double x, limit;
    dorvel_solve(0.95, circles, w.w300, w.w100, w.w50, &x);
    dorvel_limit(0.95, circles, w.w300, w.w100, w.w50, &limit);
    std::printf("%d", circles);
    for (const double deviation : {1 / x, limit}) {
      int reached = 0;
      for (int i = 0; i < plays; ++i) {
        const Counts c = Play(random, deviation, circles, w);
        double accuracy, total;
        dorvel_counts_accuracy(c.n300, c.n100, c.n50, c.nmiss, &accuracy, &total);
        reached += accuracy >= 0.95;
      }
      std::printf(" | %.4f | %.2f%%", deviation, 100.0 * reached / plays);
    }
    std::printf("\n");
  }
}

// "Averages": the mean score of plays at D.
void Averages(int plays) {
  std::printf("\nMean simulated score at the deviation D that a figure gives for an accuracy\n");
  std::printf("(1,000 circles a play, %d plays; standard error in brackets)\n\n", plays);
  std::printf(
      "windows | accuracy | D = limit over inf | mean score | classic s (inf) | mean score\n");
  std::printf("---|---|---|---|---|---\n");
  const double accuracies[] = {0.8, 0.9, 0.95, 0.98};
  std::mt19937_64 random(kSeed);
  for (const Windows& w : kWindows) {
    for (const double a : accuracies) {
      double d, x;
      const bool has_limit = dorvel_limit(a, INFINITY, w.w300, w.w100, w.w50, &d) == DORVEL_OK;
      const bool has_classic = dorvel_solve(a, INFINITY, w.w300, w.w100, w.w50, &x) == DORVEL_OK;
      std::printf("%g/%g/%g | %g", w.w300, w.w100, w.w50, a);
      for (const double deviation : {has_limit ? d : NAN, has_classic ? 1 / x : NAN}) {
        if (std::isnan(deviation)) {
          std::printf(" | - | -");
          continue;
        }
        double sum = 0, square = 0;
        for (int i = 0; i < plays; ++i) {
          const Counts c = Play(random, deviation, 1000, w);
          const double s = (6 * c.n300 + 2 * c.n100 + c.n50) / 6000;
          sum += s, square += s * s;
        }
        const double mean = sum / plays, se = std::sqrt((square / plays - mean * mean) / plays);
        std::printf(" | %.4f | %.5f (%.5f)", deviation, mean, se);
      }
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int plays = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::vector<Cell> cells;
  for (size_t w = 0; w < std::size(kWindows); ++w) {
    for (size_t d = 0; d < std::size(kDeviations); ++d) {
      for (size_t n = 0; n < std::size(kCircles); ++n) cells.push_back({int(w), int(d), int(n)});
    }
  }
  RunAll(cells, plays);
  std::printf("seed %llu, %d plays a cell, %u threads\n", (unsigned long long)kSeed, plays,
              std::thread::hardware_concurrency());
  double lowest = 1, highest = 0, lowest_exact = 1;
  int failures = 0;
  for (const Cell& c : cells) {
    lowest = std::min(lowest, c.limit);
    lowest_exact = std::min(lowest_exact, c.exact);
    if (c.top_share <= 0.005) highest = std::max(highest, c.limit);
    failures += c.failures;
  }
  std::printf(
      "limit: lowest coverage %.2f%%, highest where no score takes over 0.5%%: %.2f%%; "
      "statuses %d; lowest exact coverage %.3f%%\n",
      100 * lowest, 100 * highest, failures, 100 * lowest_exact);
  PrintTable(cells, "Coverage of the limit (% of plays where it is at or above the deviation)",
             &Cell::limit, true);
  PrintTable(cells, "Exact coverage of the limit (from the tail)", &Cell::exact, false);
  PrintTable(cells, "Coverage of the classic figure (1/x of the solve)", &Cell::classic, false);
  PrintTable(cells, "Coverage of the bound", &Cell::bound, false);
  Example(10 * plays);
  Averages(plays);
  return 0;
}
