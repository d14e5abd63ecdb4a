// The exact tail, and the choice of method by the play: the exact sum for
// a small deficit; else the expansion where it holds (a smooth lattice, a
// small skewness); else the inversion (a lumpy lattice or a skewed score,
// exact but for aliases it bounds); the sum over the rare judgements'
// counts and the exact sum remain behind them for what neither takes.
//
// The exact sum counts the deficit D = 6n - K: a circle that is not a 300
// costs 4 + E, where E is 0 (a 100), 1 (a 50) or 2 (a miss). With T the
// number of circles that are not 300s (binomial), P(K >= k) is the sum
// over t of P(T = t) P(E_t <= d - 4t), d = 6n - k, E_t being the sum of t
// such E. E_t's distribution grows by one short convolution a step and is
// needed only up to d - 4t, so the work is about d^2 / 8 steps whatever n
// is: it is what the expansion cannot be trusted for (few circles, a play
// near a full score, a rare judgement) that makes d small or the lattice
// lumpy, and the sum is cheap on the first.
#include "score_tail.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dorvel_internal::library {
namespace {

// Up to this deficit the exact sum (at most some 5e4 multiply-adds) is
// cheaper than the expansion; beyond it the expansion is used where it holds.
constexpr double kExactDeficit = 600;

// Entries of E_t's distribution beyond its bulk and below this are
// dropped: they add less than 1e-30 to any tail.
constexpr double kNegligible = 1e-40;

// Beyond this deficit the exact sum would take seconds: no number rather
// than a slow one (the conditioned sum below takes those plays).
constexpr double kLargestExactDeficit = 2e5;

// Below this deficit the exact sum (at most some 1.3e5 multiply-adds, fewer
// where its distribution is trimmed to its bulk) is about as cheap as the
// inversion or cheaper: 95% over 3,000 circles on 14/52/90, a deficit of
// 900, took 0.07 ms by the sum and 0.12 by the inversion; 0.1% over 300
// circles, a deficit of 1,800 of mostly misses, 1.4 ms by the sum and 0.11
// by the inversion.
constexpr double kInvertFrom = 1000;

// From this deficit on (some 8e6 steps of the exact sum, a few ms) a play
// whose lattice is lumpy is summed over its rare judgements' counts.
constexpr double kConditionFrom = 8000;

// A judgement expected fewer times than this in a play is rare: with every
// other judgement expected at least this often, the residues of the
// scores that those make are even to about e^-40 (a judgement expected m
// times leaves |phi|^n near e^-m at a quarter turn), and the series holds
// for them.
constexpr double kRareCount = 40;

// A rare judgement's counts are summed while their chance, as a Poisson
// count's, is above this (or below its mean).
constexpr double kNegligibleCount = 1e-20;

// The most terms of the conditioned sum (two rare judgements expected 40
// times each take some 10,000): beyond, it gives up.
constexpr int kMostTerms = 20000;

// next[i] = q0 e[i] + q1 e[i - 1] + q2 e[i - 2] for i < size (e's entries
// past its end being 0), the ends apart so that the middle runs without tests.
void Convolve(const std::vector<double>& e, double q0, double q1, double q2, size_t size,
              std::vector<double>* next) {
  next->resize(size);
  double* out = next->data();
  const double* in = e.data();
  const size_t n = e.size();
  auto at = [&](size_t i) {
    double sum = i < n ? q0 * in[i] : 0.0;
    if (i >= 1 && i - 1 < n) sum += q1 * in[i - 1];
    if (i >= 2 && i - 2 < n) sum += q2 * in[i - 2];
    return sum;
  };
  const size_t middle_end = std::min(size, n);
  for (size_t i = 0; i < std::min<size_t>(2, size); ++i) out[i] = at(i);
  for (size_t i = 2; i < middle_end; ++i) out[i] = (q0 * in[i] + q1 * in[i - 1]) + q2 * in[i - 2];
  for (size_t i = std::max<size_t>(2, middle_end); i < size; ++i) out[i] = at(i);
}

}  // namespace

CircleOdds CircleOddsAt(double t, double scaled300, double scaled100, double scaled50) {
  const double z300 = std::exp(t + scaled300);
  const double z100 = std::exp(t + scaled100);
  const double z50 = std::exp(t + scaled50);
  return {JudgementsAt(z300, z100, z50), JudgementLogsAt(z300, z100, z50), std::erfc(z300)};
}

double ExactScoreTail(const CircleOdds& odds, double circles, double threshold) {
  const double deficit = std::floor(6 * circles - threshold);
  if (deficit < 0) return 0;
  if (odds.non300 == 0) return 1;  // every circle a 300
  if (deficit > kLargestExactDeficit) return NAN;
  const double q100 = odds.p.p100 / odds.non300, q50 = odds.p.p50 / odds.non300;
  const double qmiss = odds.p.pmiss / odds.non300;
  const double last = std::min(circles, std::floor(deficit / 4));
  // log P(T = t), by its ratio from t to t + 1; with no 300s possible, T = n.
  const bool no300 = odds.p.p300 == 0;
  double log_weight = no300 ? -INFINITY : circles * odds.logs.log300;
  const double log_odds = std::log(odds.non300) - odds.logs.log300;

  std::vector<double> e{1.0}, next;
  double tail = 0;
  for (double t = 0; t <= last; t += 1) {
    const double room = deficit - 4 * t;  // E_t may be at most this
    if (t > 0) {
      const size_t size = std::min(e.size() + 2, static_cast<size_t>(room) + 1);
      Convolve(e, q100, q50, qmiss, size, &next);
      while (next.size() > 1 && next.back() < kNegligible) next.pop_back();
      e.swap(next);
    }
    const double weight = no300 ? (t == circles ? 1.0 : 0.0) : std::exp(log_weight);
    if (weight > 0) {
      double within = 0;
      for (const double v : e) within += v;
      tail += weight * within;
    }
    if (!no300) log_weight += std::log((circles - t) / (t + 1)) + log_odds;
  }
  return std::min(tail, 1.0);
}

double ScoreTail(const CircleOdds& odds, double circles, double threshold) {
  const double deficit = 6 * circles - threshold;
  if (deficit > kExactDeficit) {
    const double expanded = ExpandedScoreTail(odds, circles, threshold);
    if (!std::isnan(expanded)) return expanded;
    if (deficit > kInvertFrom) {
      const double inverted = InvertedScoreTail(odds, circles, threshold);
      if (!std::isnan(inverted)) return inverted;
    }
  }
  if (deficit > kConditionFrom) {
    const double conditioned = ConditionedScoreTail(odds, circles, threshold);
    if (!std::isnan(conditioned)) return conditioned;
  }
  return ExactScoreTail(odds, circles, threshold);
}

namespace {

// The tail of the judgements that are not rare, over the circles left: the
// exact sum where it is cheap, else the series; NaN where neither is (the
// conditioned sum then gives up at once rather than sum the exact tail
// for every term).
double CommonTail(const CircleOdds& odds, double circles, double threshold) {
  if (circles == 0) return threshold <= 0 ? 1.0 : 0.0;
  if (6 * circles - threshold <= kExactDeficit) return ExactScoreTail(odds, circles, threshold);
  return ExpandedScoreTail(odds, circles, threshold);
}

// The odds of one circle given that its judgement is not a rare one.
CircleOdds CommonOdds(const CircleOdds& odds, const bool rare[4], double common) {
  const double p[4] = {odds.p.p300, odds.p.p100, odds.p.p50, odds.p.pmiss};
  const double logs[4] = {odds.logs.log300, odds.logs.log100, odds.logs.log50, odds.logs.logmiss};
  const double log_common = std::log(common);
  double q[4], log_q[4];
  for (int j = 0; j < 4; ++j) {
    q[j] = rare[j] ? 0.0 : p[j] / common;
    log_q[j] = rare[j] ? -INFINITY : logs[j] - log_common;
  }
  const double non300 = rare[0] ? 1.0 : ((q[1] + q[2]) + q[3]);
  return {{q[0], q[1], q[2], q[3]}, {log_q[0], log_q[1], log_q[2], log_q[3], 0.0}, non300};
}

}  // namespace

double ConditionedScoreTail(const CircleOdds& odds, double circles, double threshold) {
  const double p[4] = {odds.p.p300, odds.p.p100, odds.p.p50, odds.p.pmiss};
  const double logs[4] = {odds.logs.log300, odds.logs.log100, odds.logs.log50, odds.logs.logmiss};
  constexpr double kScore[4] = {6, 2, 1, 0};
  bool rare[4];
  int rares[4], count = 0, commons = 0;
  double common = 0, rare_share = 0;
  for (int j = 0; j < 4; ++j) {
    rare[j] = p[j] > 0 && p[j] * circles < kRareCount;
    if (rare[j]) {
      rares[count++] = j, rare_share += p[j];
    } else if (p[j] > 0) {
      ++commons, common += p[j];
    }
  }
  if (count == 0 || commons == 0) return NAN;
  const CircleOdds rest = CommonOdds(odds, rare, common);
  const double log_common = std::log1p(-rare_share);
  // The rare judgements' counts c, one loop a judgement; their joint chance
  // is [n]_C / prod c_j! * prod p_j^c_j * (1 - p_rare)^(n - C), C their sum.
  double tail = 0;
  double c[4] = {0, 0, 0, 0}, log_factorial[4] = {0, 0, 0, 0};
  bool failed = false;
  int terms = 0;
  auto visit = [&](auto&& self, int depth) -> void {
    if (failed) return;
    if (depth == count) {
      if (++terms > kMostTerms) {
        failed = true;
        return;
      }
      double taken = 0, score = 0, log_chance = 0;
      for (int r = 0; r < count; ++r) {
        const int j = rares[r];
        for (double i = 0; i < c[j]; i += 1) log_chance += std::log(circles - taken - i);
        taken += c[j], score += kScore[j] * c[j];
        log_chance += c[j] * logs[j] - log_factorial[j];
      }
      log_chance += (circles - taken) * log_common;
      const double rest_tail = CommonTail(rest, circles - taken, threshold - score);
      if (std::isnan(rest_tail)) failed = true;
      tail += std::exp(log_chance) * rest_tail;
      return;
    }
    const int j = rares[depth];
    const double mean = circles * p[j];
    // log c! by its steps (lgamma would write the C library's global signgam).
    log_factorial[j] = 0;
    for (c[j] = 0; c[j] <= circles; c[j] += 1) {
      if (c[j] > 1) log_factorial[j] += std::log(c[j]);
      const double log_poisson = c[j] * std::log(mean) - mean - log_factorial[j];
      if (c[j] > mean && log_poisson < std::log(kNegligibleCount)) break;
      self(self, depth + 1);
    }
    c[j] = 0, log_factorial[j] = 0;
  };
  visit(visit, 0);
  return failed ? NAN : std::min(tail, 1.0);
}

}  // namespace dorvel_internal::library
