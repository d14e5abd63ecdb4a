// The probabilities near 1 lose their digits as erf differences: where an
// argument is 0.5 or more (erf above 0.52) each term is formed from erfc
// instead, which keeps its relative precision there, and the logarithm of
// a probability near 1 is log1p of minus its complement.
#include "likelihood.h"

#include <cmath>

namespace dorvel_library {
namespace {

constexpr double kErfcFrom = 0.5;

// log P(|e| < z), e standard normal times 1/sqrt(2).
double LogWithin(double z) {
  return z < kErfcFrom ? std::log(std::erf(z)) : std::log1p(-std::erfc(z));
}

// log P(|e| >= z).
double LogBeyond(double z) {
  return z < kErfcFrom ? std::log1p(-std::erf(z)) : std::log(std::erfc(z));
}

// P(inner <= |e| < outer), 0 < inner < outer.
double Between(double inner, double outer) {
  return inner < kErfcFrom ? std::erf(outer) - std::erf(inner)
                           : std::erfc(inner) - std::erfc(outer);
}

double LogBetween(double inner, double outer) {
  return std::log(Between(inner, outer));
}

// The derivative of erf(z) along t, where z = w * exp(t) / sqrt(2).
double ErfSlope(double z) {
  constexpr double kTwoOverSqrtPi = 1.1283791670955126;
  return kTwoOverSqrtPi * z * std::exp(-(z * z));
}

// count * log_p, left out (0) for a count of 0, whose log_p may be -inf.
double Term(double count, double log_p) {
  return count == 0 ? 0.0 : count * log_p;
}

}  // namespace

Likelihood::Likelihood(const Counts& counts, double w300, double w100, double w50,
                       bool count_misses)
    : counts_(counts), count_misses_(count_misses) {
  const double windows[] = {w300, w100, w50};
  for (int i = 0; i < 3; ++i) log_scaled_[i] = std::log(windows[i]) - 0.5 * std::log(2.0);
}

double Likelihood::At(double t) const {
  const double z300 = std::exp(t + log_scaled_[0]);
  const double z100 = std::exp(t + log_scaled_[1]);
  const double z50 = std::exp(t + log_scaled_[2]);
  // Conditioned on a hit: each hit's log-probability less log P(within 50).
  const double given = count_misses_ ? 0.0 : LogWithin(z50);
  double sum = Term(counts_.n300, LogWithin(z300) - given);
  if (counts_.n100 != 0) sum += Term(counts_.n100, LogBetween(z300, z100) - given);
  if (counts_.n50 != 0) sum += Term(counts_.n50, LogBetween(z100, z50) - given);
  if (count_misses_) sum += Term(counts_.nmiss, LogBeyond(z50));
  // -inf - -inf where every probability underflows: no likelihood there.
  return std::isnan(sum) ? -INFINITY : sum;
}

double Likelihood::SlopeAt(double t) const {
  const double z300 = std::exp(t + log_scaled_[0]);
  const double z100 = std::exp(t + log_scaled_[1]);
  const double z50 = std::exp(t + log_scaled_[2]);
  const double g300 = ErfSlope(z300), g100 = ErfSlope(z100), g50 = ErfSlope(z50);
  // Each term is the count times the slope of its log-probability.
  const double given = count_misses_ ? 0.0 : g50 / std::erf(z50);
  double sum = counts_.n300 == 0 ? 0.0 : counts_.n300 * (g300 / std::erf(z300) - given);
  if (counts_.n100 != 0) sum += counts_.n100 * ((g100 - g300) / Between(z300, z100) - given);
  if (counts_.n50 != 0) sum += counts_.n50 * ((g50 - g100) / Between(z100, z50) - given);
  if (count_misses_ && counts_.nmiss != 0) sum -= counts_.nmiss * (g50 / std::erfc(z50));
  return sum;
}

}  // namespace dorvel_library
