// The tail by inverting the score's generating function on a circle.
//
// With G(z) = E[z^K] = (sum p_v z^v)^n, the function G(z) z^-k / (1 - 1/z)
// has, on |z| = r > 1, the Laurent coefficients a_l = P(K >= k + l); a_0
// is the tail. The trapezoidal rule with M nodes on that circle gives
// exactly the sum over m of a_(mM) r^(mM), so its error is the aliases
// m != 0: below, each is at most r^-M (a_l <= 1), and above, with r = e^s,
// e^(n L(s) - s k) times the tilted chance of passing k + M, which
// Bernstein's inequality bounds (a circle's score moves by at most 6).
// Both bounds are checked against the sum itself, and M doubles until
// they are below 1e-10 of it. Unlike the expansion this needs no smooth
// lattice and no small skewness: it is what takes a play of mostly misses,
// or one with a rare judgement, over a few thousand circles; only the
// nodes near the few angles where |phi|^n is not negligible are summed, a
// few dozen to a few hundred whatever n is.
#include <cmath>
#include <complex>

#include "score_tail.h"
#include "score_tail_tilt.h"

namespace dorvel_internal::library {
namespace {

constexpr double kPi = 3.141592653589793;
// k theta is reduced modulo a turn in doubles, exactly while k mod M
// times i stays below 2^53.
constexpr double kMostNodes = 0x1p26;
constexpr double kAliasShare = 1e-10;
// The terms' rounding, which more nodes do not lessen, may reach this share
// of the tail (over 10^9 circles a term's phase is some 1e-7 off).
constexpr double kRoundingShare = 1e-8;
constexpr double kAliasExponent = 27.6;  // e^-27.6 = 1e-12
// Nodes where |phi|^n is below e^-kSkipped are not summed.
constexpr double kSkipped = 80;

// Bernstein's bound on a tilted play passing its mean by x: each circle's
// score lies within `reach` of its mean.
double BernsteinTail(double x, double variance, double reach) {
  if (x <= 0) return 1;
  return std::exp(-x * x / (2 * (variance + reach * x / 3)));
}

// One node's term, the real part of G(z) z^-k / (1 - 1/z) over the tilt's
// factor at z = e^(s + i theta), theta = 2 pi i / nodes, and a bound on
// its rounding: its phase is n arg(phi) less k theta, each rounded to some
// 1e-16 of itself.
double NodeTerm(const Support& support, const Tilted& tilted, double shrink, double circles,
                double k_mod, double i, double nodes, double* rounding) {
  const double theta = 2 * kPi * i / nodes;
  // Powers of e^(i theta / 2): each judgement's e^(i v theta), and the
  // half-angle sines of their differences.
  std::complex<double> half_turns[13];
  half_turns[0] = 1;
  half_turns[1] = std::polar(1.0, theta / 2);
  for (int p = 2; p <= 12; ++p) half_turns[p] = half_turns[p - 1] * half_turns[1];
  std::complex<double> phi = 0;
  for (int v = 0; v < support.count; ++v)
    phi += tilted.weight[v] * half_turns[2 * support.value[v]];
  // log |phi| from 1 - |phi|^2 = 4 sum over pairs of w_a w_b sin^2(d theta / 2),
  // which keeps its digits near theta = 0 over a big play.
  double loss = 0;
  for (int a = 0; a < support.count; ++a) {
    for (int b = a + 1; b < support.count; ++b) {
      const double half = half_turns[support.value[a] - support.value[b]].imag();
      loss += 4 * (tilted.weight[a] * tilted.weight[b]) * (half * half);
    }
  }
  const double turn = std::fmod(k_mod * i, nodes);  // k theta modulo a turn, exactly
  const double phase = circles * std::arg(phi) - 2 * kPi * turn / nodes;
  const double size = std::exp(circles * (std::log1p(-loss) / 2));
  const std::complex<double> pole = 1.0 - shrink * std::conj(half_turns[2]);
  const double phase_error = 2.3e-16 * (circles * std::fabs(std::arg(phi)) + k_mod * theta);
  *rounding = size / std::abs(pole) * (1e-15 + phase_error);
  return (std::polar(size, phase) / pole).real();
}

// The trapezoidal sum over `nodes` nodes on |z| = e^s, over the tilt's
// factor. |phi|^n is at most exp(-2 n w_a w_b sin^2(d theta / 2)) for any
// pair of judgements a, b whose scores differ by d: with the likeliest
// pair, only the nodes near the d angles 2 pi j / d are above e^-kSkipped,
// and only those are summed (the rest, `skipped`, is bounded by the caller).
// `rounding`: a bound on the sum's rounding, over the tilt's factor.
double TrapezoidalSum(const Support& support, const Tilted& tilted, double s, double circles,
                      double target, double nodes, double* rounding) {
  int pair_d = 0;
  double pair_w = 0;
  for (int a = 0; a < support.count; ++a) {
    for (int b = a + 1; b < support.count; ++b) {
      if (tilted.weight[a] * tilted.weight[b] > pair_w) {
        pair_w = tilted.weight[a] * tilted.weight[b];
        pair_d = support.value[a] - support.value[b];
      }
    }
  }
  const double reach = std::sqrt(kSkipped / (2 * circles * pair_w));
  const double shrink = std::exp(-s), k_mod = std::fmod(target, nodes), half = nodes / 2;
  // Each angle's nodes, a node wider on each side against rounding.
  const double width = reach >= 1 ? half : std::asin(reach) / pair_d * nodes / kPi + 1;
  double sum = 0, next = 0;  // next: the first node not yet summed
  *rounding = 0;
  for (int j = 0; 2 * j <= pair_d && next <= half; ++j) {
    const double centre = j * nodes / pair_d;
    const double from = std::fmax(next, std::ceil(centre - width));
    const double to = std::fmin(half, std::floor(centre + width));
    for (double i = from; i <= to; i += 1) {
      double error;
      const double value = NodeTerm(support, tilted, shrink, circles, k_mod, i, nodes, &error);
      const double weight = (i == 0 || i == half) ? 1 : 2;
      sum += weight * value, *rounding += weight * error;
    }
    next = std::fmax(next, to + 1);
  }
  *rounding /= nodes;
  return sum / nodes;
}

// P(K >= target) for a target above the play's mean score, or NaN where
// the aliases' bounds do not fall below kAliasShare of it.
double InvertedUpper(const Support& support, double circles, double target) {
  const double saddle = TiltFor(support, target / circles);
  if (std::isnan(saddle)) return NAN;
  // Near the mean the saddle's r^-M falls slowly: the circle is taken
  // at least a tilted deviation further out (no more: the terms grow as
  // e^(n L(s) - s k) and cancel to the tail, which costs digits).
  const double spread = std::sqrt(circles * TiltAt(support, saddle).m2);
  const double s = std::fmax(saddle, 1 / spread);
  const Tilted tilted = TiltAt(support, s);
  const double variance = circles * tilted.m2, mean = circles * tilted.mean;
  const double log_scale = TiltedExponent(support, tilted, s, circles, target);
  const double reach = support.high - support.low;
  // The nodes that bring both aliases under e^-kAliasExponent of a tail
  // of its Gaussian size, e^log_scale / (sd sqrt(2 pi) (1 - e^-s)).
  const double log_size =
      log_scale - std::log(std::sqrt(variance) * 2.5066282746310002 * -std::expm1(-s));
  const double wanted_below = (kAliasExponent - log_size) / s;
  const double margin = kAliasExponent + (log_scale - log_size);
  const double past = reach * margin / 3 + std::sqrt((reach * margin / 3) * (reach * margin / 3) +
                                                     2 * variance * margin);
  double nodes = std::ceil(std::fmax(std::fmax(wanted_below, (mean - target) + past), 64.0));
  nodes += std::fmod(nodes, 2);
  for (int tries = 0; tries < 4 && nodes <= kMostNodes; ++tries, nodes *= 2) {
    double rounding;
    const double tail =
        std::exp(log_scale) * TrapezoidalSum(support, tilted, s, circles, target, nodes, &rounding);
    if (!(tail > 0)) return NAN;
    const double below = std::exp(-s * nodes) / -std::expm1(-s * nodes);
    const double above =
        2 * std::exp(log_scale) * BernsteinTail(target + nodes - mean, variance, reach);
    const double skipped = std::exp(log_scale - kSkipped) / -std::expm1(-s);
    rounding *= std::exp(log_scale);
    if (rounding > kRoundingShare * tail) return NAN;  // more nodes would not help
    if (below + above + skipped <= kAliasShare * tail) return std::fmin(tail, 1.0);
  }
  return NAN;
}

}  // namespace

double InvertedScoreTail(const CircleOdds& odds, double circles, double threshold) {
  const Support support = SupportOf(odds, circles);
  if (support.count < 2) return NAN;
  double first;
  if (const double settled = TailAtTheEnds(support, circles, threshold, &first);
      !std::isnan(settled)) {
    return settled;
  }
  const double low = support.low * circles, high = support.high * circles;
  if (first > circles * TiltAt(support, 0).mean) return InvertedUpper(support, circles, first);
  // Below the mean: one less the lower tail, that of the mirrored scores.
  Support mirrored = support;
  for (int i = 0; i < support.count; ++i) {
    mirrored.value[i] = support.high - support.value[support.count - 1 - i];
    mirrored.log_p[i] = support.log_p[support.count - 1 - i];
  }
  mirrored.low = 0, mirrored.high = support.high - support.low;
  const double below = first - support.span;
  if (below == low) return 1 - std::exp(circles * support.log_p[support.count - 1]);
  return 1 - InvertedUpper(mirrored, circles, high - below);
}

}  // namespace dorvel_internal::library
