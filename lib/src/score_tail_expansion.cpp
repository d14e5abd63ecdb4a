// The tail by an exponentially tilted lattice expansion.
//
// Tilting each circle's judgements by e^(s v) (v its score) moves the mean
// of the tilted K to the threshold k, and then exactly
//   P(K >= k) = exp(n L(s) - s k) * sum over lattice points j >= k of
//               exp(-s (j - k)) P_s(K = j),
// with L the log of one circle's moment generating function. Near its
// mean the tilted distribution's points are given by the local Edgeworth
// series, here to the terms in n^(-3/2) (skewness, kurtosis and the fifth
// cumulant): its relative error is of order n^(-2), below 1e-6 from 400
// circles up wherever the score's skewness and kurtosis are small (the
// tests hold it against the exact sum). The series needs the lattice to be
// smooth: where a judgement is so
// rare that the scores' residues are uneven (a few 50s among thousands of
// circles, every score then even but a few), the tilted characteristic
// function comes back near 1 away from 0, and the expansion declines.
//
// The scores that can happen lie on a lattice low*n + span*j: with no 50s
// possible (a band of zero width) every score is even, for instance.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "score_tail.h"
#include "score_tail_tilt.h"

namespace dorvel_internal::library {
namespace {

// Below this the series' error approaches 1e-6 (9e-7 at 300 circles, 5e-7
// at 400, 1e-7 at 1000, at worst on the tests' grid).
constexpr int kFewestCircles = 400;
// The series' first neglected terms grow with the squared skewness and
// the kurtosis of the play's score: past this (a few judgements far
// likelier than the rest, mostly misses say, over under a few thousand
// circles) its error can pass 1e-6, and it declines. Every play of the
// tests' grid of windows lies below 0.0065.
constexpr double kLargestShape = 0.008;
// |characteristic function|^n below e^-25 away from its central peak: the
// residues' unevenness then moves each point's chance by less than 1e-10
// of itself, and the lattice is smooth.
constexpr double kLumpyExponent = -25;
constexpr double kLogLeastExpected = -57.564627324851145;  // log(1e-25)
constexpr double kSqrtTwoPi = 2.5066282746310002;
constexpr double kPi = 3.141592653589793;
// More terms than the sum of a smooth lattice ever takes (it ends some 40
// deviations out, 64 terms a deviation).
constexpr int kMostSteps = 1 << 16;

}  // namespace

// The judgements that can happen in a play: those expected at least 1e-25
// times in it (one expected less changes no tail above 1e-12 by more than
// 1e-13 of itself, and would make the lattice look finer than it is: a
// miss at e^-1e10 beside 300s and 50s).
Support SupportOf(const CircleOdds& odds, double circles) {
  const int values[4] = {6, 2, 1, 0};
  const double logs[4] = {odds.logs.log300, odds.logs.log100, odds.logs.log50, odds.logs.logmiss};
  const double least = kLogLeastExpected - std::log(circles);
  Support support;
  for (int i = 0; i < 4; ++i) {
    if (!(logs[i] >= least)) continue;
    support.value[support.count] = values[i];
    support.log_p[support.count] = logs[i];
    ++support.count;
    support.low = std::min(support.low, values[i]);
    support.high = std::max(support.high, values[i]);
  }
  for (int i = 0; i < support.count; ++i) {
    support.span = std::gcd(support.span, support.value[i] - support.low);
  }
  return support;
}

double TailAtTheEnds(const Support& support, double circles, double threshold, double* first) {
  const double low = support.low * circles, high = support.high * circles;
  *first = low + support.span * std::ceil((threshold - low) / support.span);
  if (*first > high) return 0;
  if (*first <= low) return 1;
  // Each end of the lattice is one judgement on every circle.
  if (*first == high) return std::exp(circles * support.log_p[0]);
  return NAN;
}

Tilted TiltAt(const Support& support, double s) {
  Tilted tilted{};
  double top = -INFINITY;
  for (int i = 0; i < support.count; ++i) {
    top = std::max(top, support.log_p[i] + support.value[i] * s);
  }
  double total = 0;
  for (int i = 0; i < support.count; ++i) {
    tilted.weight[i] = std::exp(support.log_p[i] + support.value[i] * s - top);
    total += tilted.weight[i];
  }
  tilted.log_mgf = top + std::log(total);
  for (int i = 0; i < support.count; ++i) {
    tilted.weight[i] /= total;
    tilted.mean += tilted.weight[i] * support.value[i];
  }
  for (int i = 0; i < support.count; ++i) {
    const double c = support.value[i] - tilted.mean, c2 = c * c, w = tilted.weight[i];
    tilted.m2 += w * c2;
    tilted.m3 += w * c2 * c;
    tilted.m4 += w * c2 * c2;
    tilted.m5 += w * c2 * c2 * c;
  }
  return tilted;
}

// The s at which one circle's tilted mean is `target` (strictly between
// the support's low and high): Newton's steps inside a bracket that
// halves where a step would leave it. NaN where no bracket is found.
double TiltFor(const Support& support, double target) {
  double below = 0, above = 0;
  const bool up = TiltAt(support, 0).mean < target;
  double far = up ? 1 : -1;
  for (int i = 0; (TiltAt(support, far).mean < target) == up; ++i) {
    if (i == 64) return NAN;
    far *= 2;
  }
  (up ? above : below) = far;
  double s = (below + above) / 2;
  for (int i = 0; i < 200; ++i) {
    const Tilted tilted = TiltAt(support, s);
    (tilted.mean < target ? below : above) = s;
    double next = s - (tilted.mean - target) / tilted.m2;
    if (!(next > below && next < above)) next = below + (above - below) / 2;
    if (std::fabs(next - s) <= 1e-15 * std::fmax(1.0, std::fabs(s))) return next;
    s = next;
  }
  return s;
}

// n L(s) - s k, the log of the tilt's factor. Formed as it reads, its two
// terms cancel to a few units while each is about s k: over 10^20 circles
// that is 10^11, and the rounding of L(s) alone moves it by hundreds. For
// a small tilt it is formed centred instead, n log(sum p_i e^(s (v_i - m)))
// with m = k / n, the sum less 1 from expm1 (over the p's own sum, so that
// their rounding cancels too).
double TiltedExponent(const Support& support, const Tilted& tilted, double s, double circles,
                      double target) {
  if (std::fabs(s) > 1) return circles * tilted.log_mgf - s * target;
  const double m = target / circles;
  double excess = 0, total = 0;
  for (int i = 0; i < support.count; ++i) {
    const double p = std::exp(support.log_p[i]);
    excess += p * std::expm1(s * (support.value[i] - m));
    total += p;
  }
  return circles * std::log1p(excess / total);
}

namespace {

// Whether the tilted lattice is smooth: |phi(theta)|^n small for every
// theta beyond the central peak, on a grid and at the points where the
// scores' residues line up.
bool Smooth(const Support& support, const Tilted& tilted, double circles, double lattice_sd) {
  const double from = 12 / lattice_sd;
  if (from >= kPi) return false;  // a few points a deviation: no series
  // log |phi(theta)| from 1 - |phi|^2 = 4 sum over pairs of w_i w_j
  // sin^2(d_ij theta / 2): over a huge play the grid starts so near the
  // peak that |phi| itself rounds to 1 and would look lumpy.
  auto lumpy = [&](double theta) {
    double loss = 0;
    for (int i = 0; i < support.count; ++i) {
      for (int j = i + 1; j < support.count; ++j) {
        const double steps =
            static_cast<double>((support.value[i] - support.value[j]) / support.span);
        const double half = std::sin(steps * theta / 2);
        loss += 4 * (tilted.weight[i] * tilted.weight[j]) * (half * half);
      }
    }
    return circles * (std::log1p(-loss) / 2) > kLumpyExponent;
  };
  constexpr int kGrid = 256;
  for (int i = 0; i <= kGrid; ++i) {
    if (lumpy(from + (kPi - from) * i / kGrid)) return false;
  }
  for (int m = 2; m <= 6; ++m) {
    for (int k = 1; 2 * k <= m; ++k) {
      const double theta = 2 * kPi * k / m;
      if (theta >= from && lumpy(theta)) return false;
    }
  }
  return true;
}

// The local Edgeworth series at x standard deviations from the tilted
// mean, from the standardised cumulants l3, l4 and l5.
struct Series {
  double l3, l4, l5;

  double At(double x) const {
    const double x2 = x * x;
    const double he3 = x * (x2 - 3), he4 = x2 * (x2 - 6) + 3, he5 = x * (x2 * (x2 - 10) + 15);
    const double he6 = x2 * (x2 * (x2 - 15) + 45) - 15;
    const double he7 = x * (x2 * (x2 * (x2 - 21) + 105) - 105);
    const double he9 = x * (x2 * (x2 * (x2 * (x2 - 36) + 378) - 1260) + 945);
    return 1 + l3 / 6 * he3 + (l4 / 24 * he4 + l3 * l3 / 72 * he6) +
           (l5 / 120 * he5 + l3 * l4 / 144 * he7 + l3 * l3 * l3 / 1296 * he9);
  }
};

// The sum over lattice points from `target` outward (direction +1: up, -1:
// down) of exp(-s (point - target)) times the series, to the support's
// end; NaN where the series does not hold.
double ExpandedSide(const Support& support, double circles, double target, int direction) {
  const double s = TiltFor(support, target / circles);
  if (std::isnan(s)) return NAN;
  const Tilted tilted = TiltAt(support, s);
  const double variance = circles * tilted.m2, sd = std::sqrt(variance);
  if (!Smooth(support, tilted, circles, sd / support.span)) return NAN;
  const double k3 = circles * tilted.m3;
  const double k4 = circles * (tilted.m4 - 3 * tilted.m2 * tilted.m2);
  const double k5 = circles * (tilted.m5 - 10 * tilted.m2 * tilted.m3);
  const Series series{k3 / (variance * sd), k4 / (variance * variance),
                      k5 / (variance * variance * sd)};
  if (series.l3 * series.l3 > kLargestShape || std::fabs(series.l4) > kLargestShape) return NAN;
  // The j-th point's term (j real, for the derivative), and a bound on it.
  const double step = direction * support.span;
  auto term = [&](double j, double* envelope) {
    const double x = j * step / sd, value = series.At(x);
    const double gauss = std::exp(-s * j * step - x * x / 2);
    *envelope = gauss * std::fmax(1.0, std::fabs(value));
    return gauss * value;
  };
  const double end = direction > 0 ? (support.high * circles - target) / support.span
                                   : (target - support.low * circles) / support.span;
  // Where the points are many to a deviation, every g-th is summed, with
  // the Euler-Maclaurin terms that make the thinned sum the full one.
  const double g = std::fmax(1.0, std::floor(sd / support.span / 64));
  double envelope;
  const double first = term(0, &envelope);
  double sum = 0;
  // The terms fall as a Gaussian's once past the tilted mean: 64 of them a
  // deviation, so a bound on their number that no smooth sum reaches ends
  // the loop where the series gives no number (an infinite term times an
  // underflowed one) or would step through the whole lattice of a huge play.
  int steps = 0;
  for (double j = g; j <= end; j += g) {
    sum += term(j, &envelope);
    if (!std::isfinite(sum) || ++steps > kMostSteps) return NAN;
    if (j * support.span > 2 * sd && envelope <= 1e-18 * std::fabs(sum)) break;
  }
  const double slope = (term(1, &envelope) - term(-1, &envelope)) / 2;
  const double points = g * (first / 2 + sum) + first / 2 + (g * g - 1) * slope / 12;
  const double scale = std::exp(TiltedExponent(support, tilted, s, circles, target));
  return scale * support.span / (sd * kSqrtTwoPi) * points;
}

}  // namespace

double ExpandedScoreTail(const CircleOdds& odds, double circles, double threshold) {
  if (circles < kFewestCircles) return NAN;
  const Support support = SupportOf(odds, circles);
  if (support.count < 2) return NAN;
  double first;
  if (const double settled = TailAtTheEnds(support, circles, threshold, &first);
      !std::isnan(settled)) {
    return settled;
  }
  const double low = support.low * circles;
  const double mean = circles * TiltAt(support, 0).mean;
  if (first > mean) return ExpandedSide(support, circles, first, +1);
  const double below = first - support.span;
  const double lower = below == low ? std::exp(circles * support.log_p[support.count - 1])
                                    : ExpandedSide(support, circles, below, -1);
  return 1 - lower;
}

}  // namespace dorvel_internal::library
