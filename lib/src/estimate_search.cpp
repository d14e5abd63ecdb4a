// The top of the likelihood and the ends of its 99% range, on t = log x.
//
// The search lies between a deviation of 2^64 times the widest 50 window
// (where the hits-only likelihood has settled at its limit for unbounded
// deviations) and a 64th of the narrowest window (where every probability
// but the innermost has underflowed). From a first guess it steps out in
// doubling strides until the slope changes sign, which brackets the top;
// Newton steps on the slope (its curvature is in closed form) then close in
// on it, each kept inside the bracket and replaced by a halving where it
// would leave it or shrink it too slowly, so the search cannot fail to end.
// Each end of the range is found the same way on the likelihood itself,
// from the quadratic guess that the curvature at the top gives. They rely
// on the likelihood having one peak, which held on every play tried.
// What the Newton steps buy: about 20 evaluations of the likelihood where a
// grid of it and bisections to neighbouring doubles took about 190, an
// estimate in 3.7 typical solves instead of 36 (bench/counts_bench.cpp),
// with the same answers to 1e-12 (lib/tests/estimate_search_test.cpp).
#include "estimate_search.h"

#include <algorithm>
#include <cmath>

#include "dorvel/dorvel.h"
#include "judgements.h"
#include "likelihood.h"
#include "windows.h"

namespace dorvel_internal::library {
namespace {

// The 0.99 quantile of the chi-squared distribution with one degree of freedom.
constexpr double kChiSquared99 = 6.6348966010212145;
// More steps than any bracket of doubles needs halvings: a last resort.
constexpr int kMaxSteps = 2200;

struct Span {
  double first, last;
};

double SmallestWindow(const PlayTerm& term) {
  return term.w300 > 0 ? term.w300 : term.w100 > 0 ? term.w100 : term.w50;
}

Span SearchSpan(const Terms& terms) {
  double widest = 0, narrowest = INFINITY;
  terms.ForEach([&](const PlayTerm& term) {
    widest = std::max(widest, term.w50);
    narrowest = std::min(narrowest, SmallestWindow(term));
  });
  return {-64 * std::log(2.0) - std::log(widest), std::log(64.0) - std::log(narrowest)};
}

// The terms' counts added up, and the most-hit term's narrowest window.
struct Totals {
  size_t terms = 0;
  double n300 = 0, n100 = 0, n50 = 0, nmiss = 0;
  double most_hits = -1, most_hit_window = 0;
  double hits() const { return n300 + n100 + n50; }
};

Totals Total(const Terms& terms) {
  Totals sum;
  terms.ForEach([&](const PlayTerm& term) {
    const Counts& c = term.counts;
    ++sum.terms;
    sum.n300 += c.n300, sum.n100 += c.n100, sum.n50 += c.n50, sum.nmiss += c.nmiss;
    const double hits = c.n300 + c.n100 + c.n50;
    if (hits > sum.most_hits) sum.most_hits = hits, sum.most_hit_window = SmallestWindow(term);
  });
  return sum;
}

// A first guess at the top: the z of the most-hit term's narrowest window
// at which a normal error leaves it as often as the counts do, by
// erfc(z) ~ exp(-z^2) (good to a factor that the stepping out absorbs).
double FirstGuess(const Totals& totals, bool count_misses, const Span& span) {
  const double judged = count_misses ? totals.hits() + totals.nmiss : totals.hits();
  const double outside = std::clamp((judged - totals.n300) / judged, 1e-300, 0.5);
  const double t = std::log(std::sqrt(-std::log(outside))) - ScaledLog(totals.most_hit_window);
  return std::clamp(t, span.first, span.last);
}

// The root of f between lo, where f > 0, and hi, where f <= 0 (lo may lie
// above hi), from t, one of the two, where f and its derivative df are
// already known; `at` gives them elsewhere. Newton steps kept inside the
// bracket, a halving where a step would leave it or not halve the step
// before; where the bracket has shrunk to neighbouring doubles, lo.
template <typename At>
double SafeNewton(const At& at, double lo, double hi, double t, double f, double df) {
  double last_step = hi - lo, step = last_step;
  for (int i = 0; i < kMaxSteps; ++i) {
    (f > 0 ? lo : hi) = t;
    const double newton = t - f / df;
    if (newton == t) return t;
    const bool inside = (newton - lo) * (newton - hi) < 0;
    if (!inside || !(df != 0) || std::fabs(2 * f) > std::fabs(last_step * df)) {
      last_step = step;
      step = (hi - lo) / 2;
      const double middle = lo + step;
      if (middle == lo || middle == hi) return lo;
      t = middle;
    } else {
      last_step = step;
      step = newton - t;
      t = newton;
    }
    if (std::fabs(step) <= 1e-15 * std::max(1.0, std::fabs(t))) return t;
    at(t, &f, &df);
  }
  return t;
}

struct Peak {
  double t, value;  // t infinite where the top is a limit
  double curvature;
  double from;  // where the range's search starts from: t, or the span's end
};

Peak FindPeak(const Likelihood& likelihood, const Span& span, double guess) {
  // Toward unbounded deviations the hits-only likelihood settles at a
  // limit, which the span's first point already has.
  const double limit = likelihood.At(span.first).value;
  const Peak unbounded{-INFINITY, limit, 0, span.first};
  LikelihoodAt here = likelihood.At(guess);
  double t = guess;
  const bool rising = here.slope > 0;
  // Step out toward the top until the slope turns.
  double stride = rising ? 1 : -1, other = t;
  for (;;) {
    const double next = std::clamp(t + stride, span.first, span.last);
    const LikelihoodAt there = likelihood.At(next);
    if ((there.slope > 0) != rising) {
      other = next;
      break;
    }
    t = next, here = there;
    if (next == span.first) return unbounded;
    if (next == span.last) return {INFINITY, there.value, 0, span.last};
    stride *= 2;
  }
  const auto slope = [&](double at, double* f, double* df) {
    const LikelihoodAt e = likelihood.At(at);
    *f = e.slope, *df = e.curvature;
  };
  const double lo = rising ? t : other, hi = rising ? other : t;
  const double top = SafeNewton(slope, lo, hi, t, here.slope, here.curvature);
  const LikelihoodAt at_top = likelihood.At(top);
  // A top no higher than that limit but for rounding is the limit.
  if (at_top.value <= limit + 1e-12 * (1 + std::fabs(limit))) return unbounded;
  return {top, at_top.value, at_top.curvature, top};
}

// The end of the range on the side `direction` (+1: larger t, smaller
// deviations) of the peak; infinite where the likelihood stays at or above
// the level up to the span's end.
double RangeEnd(const Likelihood& likelihood, const Span& span, const Peak& peak, int direction) {
  const double level = peak.value - kChiSquared99 / 2;
  const double end = direction > 0 ? span.last : span.first;
  double inside = peak.from;
  if (inside == end) return direction * INFINITY;
  // The quadratic guess from the curvature at the top, else a stride of 1.
  double stride = peak.curvature < 0 ? std::sqrt(kChiSquared99 / -peak.curvature) : 1.0;
  // A curvature that is infinite (or not a number) gives no guess, and a
  // stride of 0 would never move.
  if (!(stride > 0 && stride < INFINITY)) stride = 1.0;
  for (;;) {
    const double t =
        direction > 0 ? std::min(inside + stride, end) : std::max(inside - stride, end);
    const LikelihoodAt here = likelihood.At(t);
    if (!(here.value >= level)) {
      const auto excess = [&](double at, double* f, double* df) {
        const LikelihoodAt e = likelihood.At(at);
        *f = e.value - level, *df = e.slope;
      };
      return SafeNewton(excess, inside, t, t, here.value - level, here.slope);
    }
    if (t == end) return direction * INFINITY;
    inside = t;
    stride *= 2;
  }
}

// The estimate over the terms, core or not.
int32_t Estimate(const Terms& terms, bool count_misses, EstimateRange* range) {
  const Totals totals = Total(terms);
  if (totals.terms == 0 || (totals.hits() == 0 && !count_misses)) {
    return DORVEL_STATUS_NO_ESTIMATE;
  }
  const Likelihood likelihood(terms, count_misses);
  const Span span = SearchSpan(terms);
  Peak peak;
  if (totals.hits() == 0) {
    // Only misses: the likelihood grows toward unbounded deviations, to 0.
    peak = {-INFINITY, 0.0, 0, span.first};
  } else if (totals.n100 == 0 && totals.n50 == 0 && (!count_misses || totals.nmiss == 0)) {
    // Only 300s (and no misses that count): it grows toward a deviation of 0.
    peak = {INFINITY, 0.0, 0, span.last};
  } else {
    peak = FindPeak(likelihood, span, FirstGuess(totals, count_misses, span));
  }
  // Deviations are 1/x = exp(-t): the larger t, the smaller the deviation.
  range->deviation = std::exp(-peak.t);
  range->low = std::exp(-RangeEnd(likelihood, span, peak, +1));
  range->high = std::exp(-RangeEnd(likelihood, span, peak, -1));
  range->log_likelihood = peak.value;
  return DORVEL_OK;
}

}  // namespace

int32_t CheckPlayTerm(const PlayTerm& play) {
  double circles;
  if (const int32_t status = CheckCounts(play.counts, &circles); status != DORVEL_OK) {
    return status;
  }
  return CheckPlayWindows(play.counts, play.w300, play.w100, play.w50);
}

int32_t EstimateOver(const PlayTerm* terms, size_t count, bool count_misses, EstimateRange* range) {
  return Estimate(Terms(terms, count, false), count_misses, range);
}

PlayTerm CoreTerm(const PlayTerm& term) {
  return {{term.counts.n300, term.counts.n100, 0, 0}, term.w300, term.w100, term.w100};
}

int32_t CoreEstimateOver(const PlayTerm* terms, size_t count, EstimateRange* range) {
  return Estimate(Terms(terms, count, true), false, range);
}

}  // namespace dorvel_internal::library
