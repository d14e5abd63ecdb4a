// The maximum-likelihood deviation and its 99% range, searched on t = log x.
//
// A grid of t from a deviation of 2^64 times the 50 window (where the
// hits-only likelihood has settled at its limit for unbounded deviations)
// to a 64th of the 300 window (where every probability but P300 has
// underflowed) brackets the peak at its best point; bisection on the sign
// of the likelihood's slope then closes in on it, and bisection on the
// likelihood finds each end of the range.
// Each search narrows a bracket and cannot fail to end. They rely on the
// likelihood having one peak, which held on every play tried (see the
// README).
#include <cfloat>
#include <cmath>

#include "counts.h"
#include "dorvel/dorvel.h"
#include "float_state.h"
#include "likelihood.h"

namespace dorvel_library {
namespace {

// The 0.99 quantile of the chi-squared distribution with one degree of freedom.
constexpr double kChiSquared99 = 6.6348966010212145;
constexpr double kGridStep = 0.5;

struct Grid {
  double first, last;
  int points;
  double At(int i) const { return i + 1 == points ? last : first + i * kGridStep; }
};

Grid MakeGrid(double w300, double w50) {
  const double first = -64 * std::log(2.0) - std::log(w50);
  const double last = std::log(64.0) - std::log(w300);
  return {first, last, static_cast<int>(std::ceil((last - first) / kGridStep)) + 1};
}

// The top of the likelihood: t (infinite where the top is a limit), its
// value, and the grid point nearest to it.
struct Peak {
  double t, value;
  int index;
};

// Bisects [a, b], where the likelihood rises at a and falls at b, on the
// sign of its slope down to neighbouring doubles. (A golden-section search
// on the likelihood itself stops some 1e-8 short: the top is flat to
// within rounding over that width.)
double TopBetween(const Likelihood& likelihood, double a, double b) {
  for (;;) {
    const double middle = a + (b - a) / 2;
    if (middle == a || middle == b) return middle;
    (likelihood.SlopeAt(middle) > 0 ? a : b) = middle;
  }
}

Peak FindPeak(const Likelihood& likelihood, const Grid& grid, const Counts& counts,
              bool count_misses) {
  const bool no_hits = counts.n300 == 0 && counts.n100 == 0 && counts.n50 == 0;
  // Only misses: the likelihood grows toward unbounded deviations, to 0.
  if (no_hits) return {-INFINITY, 0.0, 0};
  // Only 300s (and no misses that count): it grows toward a deviation of 0.
  if (counts.n100 == 0 && counts.n50 == 0 && (!count_misses || counts.nmiss == 0)) {
    return {INFINITY, 0.0, grid.points - 1};
  }
  // Toward unbounded deviations the hits-only likelihood settles at a
  // limit, which the grid's first point already has.
  const double limit = likelihood.At(grid.At(0));
  int best = 0;
  double best_value = limit;
  for (int i = 1; i < grid.points; ++i) {
    const double value = likelihood.At(grid.At(i));
    if (value > best_value) best = i, best_value = value;
  }
  // A top no higher than that limit but for rounding is the limit.
  if (best == 0 || best_value <= limit + 1e-12 * (1 + std::fabs(limit))) {
    return {-INFINITY, limit, 0};
  }
  if (best == grid.points - 1) return {INFINITY, best_value, best};
  const double t = TopBetween(likelihood, grid.At(best - 1), grid.At(best + 1));
  return {t, likelihood.At(t), best};
}

// Bisects to the last t before the likelihood falls below level, from
// inside (at or above it) toward outside (below it).
double Crossing(const Likelihood& likelihood, double inside, double outside, double level) {
  for (;;) {
    const double middle = inside + (outside - inside) / 2;
    if (middle == inside || middle == outside) return inside;
    (likelihood.At(middle) >= level ? inside : outside) = middle;
  }
}

// The end of the range on the side `direction` (+1: larger t, smaller
// deviations) of the peak; infinite where the likelihood stays above the
// level up to the grid's end.
double RangeEnd(const Likelihood& likelihood, const Grid& grid, const Peak& peak, int direction) {
  const double level = peak.value - kChiSquared99 / 2;
  double inside = std::isfinite(peak.t) ? peak.t : grid.At(peak.index);
  for (int i = peak.index + direction; i >= 0 && i < grid.points; i += direction) {
    const double t = grid.At(i);
    if (likelihood.At(t) < level) return Crossing(likelihood, inside, t, level);
    inside = t;
  }
  return direction * INFINITY;
}

bool WindowsInOrder(double w300, double w100, double w50) {
  return 0 < w300 && w300 < w100 && w100 < w50 && w50 <= DBL_MAX;
}

}  // namespace
}  // namespace dorvel_library

extern "C" DORVEL_API int32_t dorvel_estimate(double n300, double n100, double n50, double nmiss,
                                              double w300, double w100, double w50,
                                              int count_misses, double* deviation, double* low,
                                              double* high) {
  using namespace dorvel_library;
  if (deviation == nullptr || low == nullptr || high == nullptr) {
    return DORVEL_STATUS_BAD_ARGUMENTS;
  }
  const ConsoleFloatState float_state;
  const Counts counts{n300, n100, n50, nmiss};
  double circles;
  if (const int32_t status = CheckCounts(counts, &circles); status != DORVEL_OK) return status;
  if (!WindowsInOrder(w300, w100, w50)) return DORVEL_STATUS_WINDOWS_OUT_OF_ORDER;
  if (n300 == 0 && n100 == 0 && n50 == 0 && !count_misses) return DORVEL_STATUS_NO_ESTIMATE;

  const Likelihood likelihood(counts, w300, w100, w50, count_misses != 0);
  const Grid grid = MakeGrid(w300, w50);
  const Peak peak = FindPeak(likelihood, grid, counts, count_misses != 0);
  // Deviations are 1/x = exp(-t): the larger t, the smaller the deviation.
  *deviation = std::exp(-peak.t);
  *low = std::exp(-RangeEnd(likelihood, grid, peak, +1));
  *high = std::exp(-RangeEnd(likelihood, grid, peak, -1));
  return DORVEL_OK;
}
