// Each judgement's log-probability comes from judgements.h, formed so that
// no digits are lost; a count of 0 leaves its term out.
#include "likelihood.h"

#include <cmath>

#include "judgements.h"

namespace dorvel_internal::library {
namespace {

// count times a judgement's log-probability (less that of a hit where the
// hits are conditioned on the 50 window), added to sum; a count of 0 adds
// nothing, whatever the probability.
void AddTerm(double count, const LogSlopes& p, const LogSlopes& given, LikelihoodAt* sum) {
  if (count == 0) return;
  sum->value += count * (p.value - given.value);
  sum->slope += count * (p.slope - given.slope);
  sum->curvature += count * (p.curvature - given.curvature);
}

}  // namespace

LikelihoodAt Likelihood::At(double t) const {
  LikelihoodAt sum{0, 0, 0};
  terms_.ForEach([&](const PlayTerm& term) {
    // erf's argument as exp(t + log(w / sqrt(2))), which neither overflows
    // nor underflows before erf does.
    const double z300 = std::exp(t + ScaledLog(term.w300));
    const double z100 = std::exp(t + ScaledLog(term.w100));
    const double z50 = std::exp(t + ScaledLog(term.w50));
    const JudgementsAlong j = AllAlong(z300, z100, z50);
    // Conditioned on a hit: each hit's log-probability less log P(within 50).
    const LogSlopes given = count_misses_ ? LogSlopes{0, 0, 0} : j.hit;
    LikelihoodAt play{0, 0, 0};
    AddTerm(term.counts.n300, j.j300, given, &play);
    AddTerm(term.counts.n100, j.j100, given, &play);
    AddTerm(term.counts.n50, j.j50, given, &play);
    if (count_misses_) AddTerm(term.counts.nmiss, j.miss, LogSlopes{0, 0, 0}, &play);
    sum.value += play.value;
    sum.slope += play.slope;
    sum.curvature += play.curvature;
  });
  // -inf - -inf where every probability underflows: no likelihood there.
  if (std::isnan(sum.value)) sum.value = -INFINITY;
  return sum;
}

}  // namespace dorvel_internal::library
