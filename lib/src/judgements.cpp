// Where an argument is 0.5 or more (erf above 0.52) a probability near 1
// loses its digits as an erf difference: each term is then formed from
// erfc, which keeps its relative precision there, and the logarithm of a
// probability near 1 is log1p of minus its complement. Where erfc itself
// falls below the smallest normal double, its logarithm comes from the
// asymptotic series instead, and every ratio to it in closed form.
#include "judgements.h"

#include <cfloat>
#include <cmath>

namespace dorvel_library {
namespace {

constexpr double kErfcFrom = 0.5;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr double kLogSqrtPi = 0.57236494292470008;

// Whether erfc(z) has lost its relative precision to underflow.
bool Underflows(double erfc_z) {
  return erfc_z < DBL_MIN;
}

// erfc(z) * z * sqrt(pi) * exp(z^2) less 1, by its asymptotic series in
// 1/(2 z^2): for z above 26 the eighth term is below 1e-17.
double SeriesLessOne(double z) {
  const double u = 1 / (2 * (z * z));
  return u * (-1 + u * (3 + u * (-15 + u * (105 + u * (-945 + u * (10395 - 135135 * u))))));
}

double AsymptoticLogErfc(double z) {
  return ((-(z * z) - std::log(z)) - kLogSqrtPi) + std::log1p(SeriesLessOne(z));
}

// The derivative of erf(z) along t.
double ErfSlope(double z) {
  return kTwoOverSqrtPi * z * std::exp(-(z * z));
}

// ErfSlope(z) / erfc(z), which the misses' slope is made of; FarHazard
// where erfc(z) underflows.
double FarHazard(double z) {
  return 2 * (z * z) / (1 + SeriesLessOne(z));
}

double Hazard(double z) {
  const double erfc_z = std::erfc(z);
  return Underflows(erfc_z) ? FarHazard(z) : ErfSlope(z) / erfc_z;
}

// P(inner <= |e| < outer), 0 < inner < outer.
double Between(double inner, double outer) {
  return inner < kErfcFrom ? std::erf(outer) - std::erf(inner)
                           : std::erfc(inner) - std::erfc(outer);
}

// For a band far out, where erfc(inner) underflows: erfc(outer) /
// erfc(inner), from the logarithms.
double FarRatio(double inner, double outer) {
  return std::exp(LogBeyond(outer) - LogBeyond(inner));
}

bool FarOut(double inner) {
  return inner >= kErfcFrom && Underflows(std::erfc(inner));
}

}  // namespace

double ScaledLog(double window) {
  return std::log(window) - 0.5 * std::log(2.0);
}

double LogWithin(double z) {
  return z < kErfcFrom ? std::log(std::erf(z)) : std::log1p(-std::erfc(z));
}

double LogBeyond(double z) {
  if (z < kErfcFrom) return std::log1p(-std::erf(z));
  const double erfc_z = std::erfc(z);
  return Underflows(erfc_z) ? AsymptoticLogErfc(z) : std::log(erfc_z);
}

double LogBetween(double inner, double outer) {
  if (FarOut(inner)) return LogBeyond(inner) + std::log1p(-FarRatio(inner, outer));
  return std::log(Between(inner, outer));
}

Judgements JudgementsAt(double z300, double z100, double z50) {
  return {std::erf(z300), Between(z300, z100), Between(z100, z50), std::erfc(z50)};
}

JudgementLogs JudgementLogsAt(double z300, double z100, double z50) {
  return {LogWithin(z300), LogBetween(z300, z100), LogBetween(z100, z50), LogBeyond(z50),
          LogWithin(z50)};
}

double WithinSlope(double z) {
  return ErfSlope(z) / std::erf(z);
}

double BeyondSlope(double z) {
  return -Hazard(z);
}

double BetweenSlope(double inner, double outer) {
  if (FarOut(inner)) {
    const double r = FarRatio(inner, outer);
    const double h_inner = FarHazard(inner), h_outer = FarHazard(outer);
    return (h_outer * r - h_inner) / (1 - r);
  }
  return (ErfSlope(outer) - ErfSlope(inner)) / Between(inner, outer);
}

// Each second derivative: d/dt ErfSlope(z) = ErfSlope(z) * (1 - 2 z^2),
// and (log P)'' = P'' / P - ((log P)')^2.
LogSlopes WithinAlong(double z) {
  const double p = std::erf(z), g = ErfSlope(z);
  const double slope = g / p;
  return {LogWithin(z), slope, g * (1 - 2 * (z * z)) / p - slope * slope};
}

LogSlopes BeyondAlong(double z) {
  const double h = Hazard(z);
  return {LogBeyond(z), -h, -h * (1 - 2 * (z * z)) - h * h};
}

LogSlopes BetweenAlong(double inner, double outer) {
  const double bend_inner = 1 - 2 * (inner * inner), bend_outer = 1 - 2 * (outer * outer);
  if (FarOut(inner)) {
    const double r = FarRatio(inner, outer);
    const double h_inner = FarHazard(inner), h_outer = FarHazard(outer);
    const double slope = (h_outer * r - h_inner) / (1 - r);
    const double second = (h_outer * bend_outer * r - h_inner * bend_inner) / (1 - r);
    return {LogBeyond(inner) + std::log1p(-r), slope, second - slope * slope};
  }
  const double p = Between(inner, outer);
  const double g_inner = ErfSlope(inner), g_outer = ErfSlope(outer);
  const double slope = (g_outer - g_inner) / p;
  const double second = (g_outer * bend_outer - g_inner * bend_inner) / p;
  return {std::log(p), slope, second - slope * slope};
}

}  // namespace dorvel_library
