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
// or one with a rare judgement, over a few thousand circles, at a cost of
// some 16 tilted deviations' worth of nodes.
#include <cmath>
#include <complex>

#include "score_tail.h"
#include "score_tail_tilt.h"

namespace dorvel_library {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kFewestNodes = 64;
// Past this many nodes (a tilted deviation of some 500 points) the
// inversion costs more than the conditioned sum it stands before.
constexpr int kMostNodes = 1 << 13;
constexpr double kAliasShare = 1e-10;

// Bernstein's bound on a tilted play passing its mean by x: each circle's
// score lies within `reach` of its mean.
double BernsteinTail(double x, double variance, double reach) {
  if (x <= 0) return 1;
  return std::exp(-x * x / (2 * (variance + reach * x / 3)));
}

// The trapezoidal sum over `nodes` nodes on |z| = e^s of the tail's
// function, over e^(n L(s) - s k) (the tilt's factor, applied by the caller).
double TrapezoidalSum(const Support& support, const Tilted& tilted, double s, double circles,
                      double target, int nodes) {
  const double shrink = std::exp(-s);
  const double k_mod = std::fmod(target, nodes);  // k theta modulo a turn, exactly
  double sum = 0;
  for (int i = 0; i <= nodes / 2; ++i) {
    const double theta = 2 * kPi * i / nodes;
    std::complex<double> phi = 0;
    for (int v = 0; v < support.count; ++v) {
      phi += tilted.weight[v] * std::polar(1.0, support.value[v] * theta);
    }
    // |phi|^2 from the pairs' differences, so that near theta = 0 over a
    // big play the digits of 1 - |phi|^2 are kept.
    double loss = 0;
    for (int a = 0; a < support.count; ++a) {
      for (int b = a + 1; b < support.count; ++b) {
        const double half = std::sin((support.value[a] - support.value[b]) * theta / 2);
        loss += 4 * (tilted.weight[a] * tilted.weight[b]) * (half * half);
      }
    }
    const double turn = std::fmod(k_mod * i, nodes);
    const double phase = circles * std::arg(phi) - 2 * kPi * turn / nodes;
    const double size = std::exp(circles * (std::log1p(-loss) / 2));
    const std::complex<double> pole = 1.0 - shrink * std::polar(1.0, -theta);
    const double value = (std::polar(size, phase) / pole).real();
    sum += (i == 0 || 2 * i == nodes) ? value : 2 * value;
  }
  return sum / nodes;
}

// P(K >= target) for a target above the play's mean score, or NaN where
// more nodes than kMostNodes would be needed.
double InvertedUpper(const Support& support, double circles, double target) {
  const double saddle = TiltFor(support, target / circles);
  if (std::isnan(saddle)) return NAN;
  // Near the mean the saddle's r^-M falls slowly: the circle is taken
  // a tilted deviation further out.
  const double spread = std::sqrt(circles * TiltAt(support, saddle).m2);
  const double s = std::fmax(saddle, 1 / spread);
  const Tilted tilted = TiltAt(support, s);
  const double variance = circles * tilted.m2, mean = circles * tilted.mean;
  const double log_scale = TiltedExponent(support, tilted, s, circles, target);
  const double reach = support.high - support.low;
  const double wanted = 16 * std::sqrt(variance) + (mean - target);
  if (!(wanted <= kMostNodes)) return NAN;
  int nodes = kFewestNodes;
  while (nodes < wanted) nodes *= 2;
  for (; nodes <= kMostNodes; nodes *= 2) {
    const double tail = std::exp(log_scale) * TrapezoidalSum(support, tilted, s, circles, target, nodes);
    if (!(tail > 0)) return NAN;
    const double below = std::exp(-s * nodes) / -std::expm1(-s * nodes);
    const double above =
        2 * std::exp(log_scale) * BernsteinTail(target + nodes - mean, variance, reach);
    if (below + above <= kAliasShare * tail) return std::fmin(tail, 1.0);
  }
  return NAN;
}

}  // namespace

double InvertedScoreTail(const CircleOdds& odds, double circles, double threshold) {
  const Support support = SupportOf(odds, circles);
  if (support.count < 2) return NAN;
  const double low = support.low * circles, high = support.high * circles;
  const double first = low + support.span * std::ceil((threshold - low) / support.span);
  if (first > high) return 0;
  if (first <= low) return 1;
  if (first == high) return std::exp(circles * support.log_p[0]);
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

}  // namespace dorvel_library
