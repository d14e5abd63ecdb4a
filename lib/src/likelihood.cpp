// Each judgement's log-probability comes from judgements.h, formed so that
// no digits are lost; a count of 0 leaves its term out.
#include "likelihood.h"

#include <cmath>

#include "judgements.h"

namespace dorvel_library {
namespace {

// count * log_p, left out (0) for a count of 0, whose log_p may be -inf.
double Term(double count, double log_p) {
  return count == 0 ? 0.0 : count * log_p;
}

}  // namespace

Likelihood::Likelihood(const Counts& counts, double w300, double w100, double w50,
                       bool count_misses)
    : counts_(counts), count_misses_(count_misses) {
  const double windows[] = {w300, w100, w50};
  for (int i = 0; i < 3; ++i) log_scaled_[i] = ScaledLog(windows[i]);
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
  // Each term is the count times the slope of its log-probability.
  const double given = count_misses_ ? 0.0 : WithinSlope(z50);
  double sum = counts_.n300 == 0 ? 0.0 : counts_.n300 * (WithinSlope(z300) - given);
  if (counts_.n100 != 0) sum += counts_.n100 * (BetweenSlope(z300, z100) - given);
  if (counts_.n50 != 0) sum += counts_.n50 * (BetweenSlope(z100, z50) - given);
  if (count_misses_ && counts_.nmiss != 0) sum += counts_.nmiss * BeyondSlope(z50);
  return sum;
}

}  // namespace dorvel_library
