// The 99% upper limit of the deviation: the s at which a play of at least
// the accuracy comes in 1 play of 100, P_s(K >= k) = 0.01, k the least
// score K = 6 n300 + 2 n100 + n50 whose accuracy K / 6n is at or above
// the target (a play's own score included).
//
// P_s(K >= k) falls as s grows, so the limit is one crossing. It is
// searched on t = log x (the deviation 1/x): steps that double from where
// the tail's normal approximation crosses bracket it, then regula falsi (the
// Illinois variant, bisection where a value is infinite) narrows the
// bracket; each part has a fixed number of steps at most, so the search
// ends whatever the tail does. The answer is the bracket's end where the
// tail is still at least 1%.
#include <cmath>

#include "dorvel/dorvel.h"
#include "float_state.h"
#include "judgements.h"
#include "score_tail.h"
#include "windows.h"

namespace dorvel_internal::library {
namespace {

constexpr double kLogLevel = -4.605170185988091;        // log(0.01)
constexpr double kNormalQuantile = 2.3263478740408408;  // P(Z >= it) = 0.01
constexpr int kMaxBracketSteps = 1500;
// A margin this near 0 is the crossing within the tail's own accuracy.
constexpr double kCloseEnough = 1e-10;
constexpr int kMaxNarrowingSteps = 200;

// What a crossing is searched for: the mean score (unbounded circles), the
// tail's normal approximation (where the search for the tail starts), the tail.
enum class Figure { kMean, kNormal, kTail };

struct Target {
  double accuracy, circles, threshold;  // threshold: the least score that counts
  double scaled300, scaled100, scaled50;
};

// The library's order check, and finite: the limit has no model to leave
// a window that is not a number to.
bool WindowsInOrder(double w300, double w100, double w50) {
  return CheckWindowsOrder(w300, w100, w50) == DORVEL_OK && std::isfinite(w300) &&
         std::isfinite(w100) && std::isfinite(w50);
}

// The most one circle can score: that of the best judgement whose window is not empty.
int BestScore(double w300, double w100, double w50) {
  return w300 > 0 ? 6 : w100 > 0 ? 2 : w50 > 0 ? 1 : 0;
}

// The least K over 6n circles with K / 6n, as a double, at or above the
// accuracy (0 < accuracy <= 1). Past 2^53 points the lattice is finer
// than doubles, and the threshold is the product itself.
double Threshold(double accuracy, double circles) {
  const double points = 6 * circles;
  double k = std::ceil(accuracy * points);
  if (points > 0x1p53) return k;
  while (k > 1 && (k - 1) / points >= accuracy) k -= 1;
  while (k / points < accuracy) k += 1;
  return k;
}

// At or above 0 where the deviation exp(-t) is within the limit: the tail
// is at least 1% (`mean`: the mean score is at least the accuracy). Rises
// with t. NaN where the tail gives no number.
double Margin(const Target& target, Figure figure, double t) {
  const CircleOdds odds = CircleOddsAt(t, target.scaled300, target.scaled100, target.scaled50);
  const Judgements& p = odds.p;
  switch (figure) {
    case Figure::kMean:
      // Near a full score compare what is lost, which keeps its digits.
      if (target.accuracy >= 0.5) {
        return (1 - target.accuracy) - ((4 * p.p100 + 5 * p.p50) + 6 * p.pmiss) / 6;
      }
      return ((6 * p.p300 + 2 * p.p100) + p.p50) / 6 - target.accuracy;
    case Figure::kNormal: {
      const double mean = (6 * p.p300 + 2 * p.p100) + p.p50;
      const double square = (36 * p.p300 + 4 * p.p100) + p.p50;
      const double n = target.circles;
      const double spread = std::sqrt(n * std::fmax(square - mean * mean, 0.0));
      return (n * mean + kNormalQuantile * spread) - (target.threshold - 0.5);
    }
    case Figure::kTail:
      break;
  }
  return std::log(ScoreTail(odds, target.circles, target.threshold)) - kLogLevel;
}

struct Bracket {
  double outside, inside;      // the margin is below 0 at outside, at or above it inside
  double f_outside, f_inside;  // the margins there
};

// Brackets the crossing from t0, in steps that double from first_step up
// to 64. False where the margin gives no number.
bool BracketFrom(const Target& target, Figure figure, double t0, double first_step,
                 Bracket* bracket) {
  double f = Margin(target, figure, t0);
  if (std::isnan(f)) return false;
  const bool within = f >= 0;
  double t = t0, step = first_step;
  for (int i = 0; i < kMaxBracketSteps; ++i) {
    (within ? bracket->inside : bracket->outside) = t;
    (within ? bracket->f_inside : bracket->f_outside) = f;
    t += within ? -step : step;
    step = std::fmin(2 * step, 64.0);
    f = Margin(target, figure, t);
    if (std::isnan(f)) return false;
    if ((f >= 0) != within) {
      (within ? bracket->outside : bracket->inside) = t;
      (within ? bracket->f_outside : bracket->f_inside) = f;
      return true;
    }
  }
  return false;
}

// Narrows the bracket to the crossing; returns its inside end.
double Narrow(const Target& target, Figure figure, Bracket b) {
  int kept = 0;  // +1 or -1: which end moved last (Illinois halves the other's value)
  for (int step = 0; step < kMaxNarrowingSteps; ++step) {
    const double width = std::fabs(b.inside - b.outside);
    if (width <= 1e-13 * std::fmax(1.0, std::fabs(b.inside))) break;
    if (figure == Figure::kTail && b.f_inside < kCloseEnough) break;
    double t = b.outside + (b.inside - b.outside) / 2;
    if (std::isfinite(b.f_outside) && std::isfinite(b.f_inside)) {
      const double falsi =
          b.outside - b.f_outside * (b.inside - b.outside) / (b.f_inside - b.f_outside);
      if (std::fabs(falsi - b.outside) < width && std::fabs(falsi - b.inside) < width) t = falsi;
    }
    const double f = Margin(target, figure, t);
    if (std::isnan(f)) break;
    if (f >= 0) {
      b.inside = t, b.f_inside = f;
      if (kept == +1) b.f_outside /= 2;
      kept = +1;
    } else {
      b.outside = t, b.f_outside = f;
      if (kept == -1) b.f_inside /= 2;
      kept = -1;
    }
  }
  return b.inside;
}

// The crossing's t from t0, or NaN.
double Crossing(const Target& target, Figure figure, double t0, double first_step) {
  Bracket bracket;
  if (!BracketFrom(target, figure, t0, first_step, &bracket)) return NAN;
  return Narrow(target, figure, bracket);
}

}  // namespace
}  // namespace dorvel_internal::library

extern "C" DORVEL_API int32_t dorvel_limit(double accuracy, double circles, double w300,
                                           double w100, double w50, double* deviation) {
  using namespace dorvel_internal::library;
  if (deviation == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  const ConsoleFloatState float_state;
  if (std::isnan(accuracy) || accuracy > 1 || !(circles > 0)) return DORVEL_STATUS_NO_NUMBER;
  if (std::isfinite(circles) && std::floor(circles) != circles) {
    return DORVEL_STATUS_CIRCLES_NOT_WHOLE;
  }
  if (!WindowsInOrder(w300, w100, w50)) return DORVEL_STATUS_WINDOWS_OUT_OF_ORDER;
  // Every deviation scores at least nothing.
  if (accuracy <= 0) {
    *deviation = INFINITY;
    return DORVEL_OK;
  }
  const int best = BestScore(w300, w100, w50);
  const bool unbounded = std::isinf(circles);
  const double threshold = unbounded ? 0 : Threshold(accuracy, circles);
  // A score that no deviation reaches.
  if (unbounded ? accuracy > best / 6.0 : threshold > best * circles) {
    return DORVEL_STATUS_SECANT_NO_PROGRESS;
  }
  // The best score itself, as a mean: only a deviation of 0 averages it.
  if (unbounded && accuracy == best / 6.0) {
    *deviation = 0;
    return DORVEL_OK;
  }
  const Target target{accuracy,        circles,         threshold,
                      ScaledLog(w300), ScaledLog(w100), ScaledLog(w50)};
  // The mean's crossing, and then the normal approximation's, cost a few
  // erf a step; the tail's crossing lies near the second (within a
  // percent or so), so its search starts there, in small steps.
  const double best_window = best == 6 ? w300 : best == 2 ? w100 : w50;
  double t = Crossing(target, Figure::kMean, -ScaledLog(best_window), 1.0 / 64);
  if (!unbounded && !std::isnan(t)) {
    const double t_normal = Crossing(target, Figure::kNormal, t, 1.0 / 256);
    t = Crossing(target, Figure::kTail, std::isnan(t_normal) ? t : t_normal, 1.0 / 512);
  }
  if (std::isnan(t)) return DORVEL_STATUS_NO_NUMBER;
  *deviation = std::exp(-t);
  return DORVEL_OK;
}
