// Where an argument is 0.5 or more (erf above 0.52) a probability near 1
// loses its digits as an erf difference: each term is then formed from
// erfc, which keeps its relative precision there, and the logarithm of a
// probability near 1 is log1p of minus its complement. Where erfc itself
// falls below the smallest normal double, its logarithm comes from the
// asymptotic series instead, and every ratio to it in closed form.
#include "judgements.h"

#include <cfloat>
#include <cmath>

namespace dorvel_internal::library {
namespace {

constexpr double kErfcFrom = 0.5;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr double kLogSqrtPi = 0.57236494292470008;

// One window's z with what every judgement is made of.
struct Point {
  double z, erf, erfc;
  // Whether erfc has lost its relative precision to underflow.
  bool far() const { return erfc < DBL_MIN; }
};

Point PointAt(double z) {
  return {z, std::erf(z), std::erfc(z)};
}

// The derivative of erf(z) along t, and the factor that makes its own
// derivative: d/dt ErfSlope(z) = ErfSlope(z) * (1 - 2 z^2).
double ErfSlope(double z) {
  return kTwoOverSqrtPi * z * std::exp(-(z * z));
}

double Bend(double z) {
  return 1 - 2 * (z * z);
}

// erfc(z) * z * sqrt(pi) * exp(z^2) less 1, by its asymptotic series in
// 1/(2 z^2): for z above 26 the eighth term is below 1e-17.
double SeriesLessOne(double z) {
  const double u = 1 / (2 * (z * z));
  return u * (-1 + u * (3 + u * (-15 + u * (105 + u * (-945 + u * (10395 - 135135 * u))))));
}

// ErfSlope(z) / erfc(z), which the misses' slope is made of.
double Hazard(const Point& p) {
  if (p.far()) return 2 * (p.z * p.z) / (1 + SeriesLessOne(p.z));
  return ErfSlope(p.z) / p.erfc;
}

double LogWithinOf(const Point& p) {
  return p.z < kErfcFrom ? std::log(p.erf) : std::log1p(-p.erfc);
}

double LogBeyondOf(const Point& p) {
  if (p.z < kErfcFrom) return std::log1p(-p.erf);
  if (!p.far()) return std::log(p.erfc);
  return ((-(p.z * p.z) - std::log(p.z)) - kLogSqrtPi) + std::log1p(SeriesLessOne(p.z));
}

// P(inner <= |e| < outer), 0 <= inner <= outer.
double BetweenOf(const Point& inner, const Point& outer) {
  return inner.z < kErfcFrom ? outer.erf - inner.erf : inner.erfc - outer.erfc;
}

// A band far out, where erfc(inner) underflows, is formed from the
// logarithms: erfc(outer) / erfc(inner).
bool FarBand(const Point& inner) {
  return inner.z >= kErfcFrom && inner.far();
}

double FarRatio(const Point& inner, const Point& outer) {
  return std::exp(LogBeyondOf(outer) - LogBeyondOf(inner));
}

double LogBetweenOf(const Point& inner, const Point& outer) {
  if (FarBand(inner)) return LogBeyondOf(inner) + std::log1p(-FarRatio(inner, outer));
  return std::log(BetweenOf(inner, outer));
}

// Each curvature is (log P)'' = P'' / P - ((log P)')^2.
LogSlopes WithinAlongOf(const Point& p) {
  const double g = ErfSlope(p.z);
  const double slope = g / p.erf;
  return {LogWithinOf(p), slope, g * Bend(p.z) / p.erf - slope * slope};
}

LogSlopes BeyondAlongOf(const Point& p) {
  const double h = Hazard(p);
  return {LogBeyondOf(p), -h, -h * Bend(p.z) - h * h};
}

LogSlopes BetweenAlongOf(const Point& inner, const Point& outer) {
  if (FarBand(inner)) {
    const double r = FarRatio(inner, outer);
    const double h_inner = Hazard(inner), h_outer = Hazard(outer);
    const double slope = (h_outer * r - h_inner) / (1 - r);
    const double second = (h_outer * Bend(outer.z) * r - h_inner * Bend(inner.z)) / (1 - r);
    return {LogBeyondOf(inner) + std::log1p(-r), slope, second - slope * slope};
  }
  const double p = BetweenOf(inner, outer);
  const double g_inner = ErfSlope(inner.z), g_outer = ErfSlope(outer.z);
  const double slope = (g_outer - g_inner) / p;
  const double second = (g_outer * Bend(outer.z) - g_inner * Bend(inner.z)) / p;
  return {std::log(p), slope, second - slope * slope};
}

}  // namespace

double ScaledLog(double window) {
  return std::log(window) - 0.5 * std::log(2.0);
}

double LogWithin(double z) {
  return LogWithinOf(PointAt(z));
}

double LogBeyond(double z) {
  return LogBeyondOf(PointAt(z));
}

double LogBetween(double inner, double outer) {
  return LogBetweenOf(PointAt(inner), PointAt(outer));
}

Judgements JudgementsAt(double z300, double z100, double z50) {
  const Point p300 = PointAt(z300), p100 = PointAt(z100), p50 = PointAt(z50);
  return {p300.erf, BetweenOf(p300, p100), BetweenOf(p100, p50), p50.erfc};
}

JudgementLogs JudgementLogsAt(double z300, double z100, double z50) {
  const Point p300 = PointAt(z300), p100 = PointAt(z100), p50 = PointAt(z50);
  return {LogWithinOf(p300), LogBetweenOf(p300, p100), LogBetweenOf(p100, p50), LogBeyondOf(p50),
          LogWithinOf(p50)};
}

JudgementsAlong AllAlong(double z300, double z100, double z50) {
  const Point p300 = PointAt(z300), p100 = PointAt(z100), p50 = PointAt(z50);
  return {WithinAlongOf(p300), BetweenAlongOf(p300, p100), BetweenAlongOf(p100, p50),
          BeyondAlongOf(p50), WithinAlongOf(p50)};
}

}  // namespace dorvel_internal::library
