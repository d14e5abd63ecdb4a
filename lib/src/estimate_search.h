// The estimate's search over a sum of play likelihoods: the deviation at
// the top of sum_i l_i(t) and its 99% range, where each l_i is one play's
// log-likelihood (likelihood.h) on its own windows. A single play is a sum
// of one term; a pool is its terms in a fixed order (the sum is formed in
// the order given, so that order fixes the answer's bits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "counts.h"

namespace dorvel_internal::library {

// Counts on their windows (CheckPlayTerm holds for each term). Plays on
// the same windows may be one term with their counts added.
struct PlayTerm {
  Counts counts;
  double w300, w100, w50;
};

// 0 where a play can be a term: its counts status (CheckCounts) first, then
// that of its windows (CheckPlayWindows).
int32_t CheckPlayTerm(const PlayTerm& play);

// Deviations in the windows' unit: +inf where the likelihood grows without
// end toward unbounded deviations, 0 toward a deviation of 0; low is 0 and
// high +inf where the range has no end on that side.
// log_likelihood is the likelihood's value at the top (its limit where the
// top is one), which the fit check compares with the counts' own.
struct EstimateRange {
  double deviation, low, high;
  double log_likelihood;
};

// The estimate over the terms. 0, or DORVEL_STATUS_NO_ESTIMATE where no
// term has a hit and the misses are not counted (or there are no terms).
int32_t EstimateOver(const PlayTerm* terms, size_t count, bool count_misses, EstimateRange* range);

// The term of the core estimate: how the 300s and 100s alone split, the
// hits within the 100 window (a 50 window as wide as the 100, no 50s and
// no misses, which are then not counted).
PlayTerm CoreTerm(const PlayTerm& term);

// The core estimate over the terms' CoreTerm: 0, or
// DORVEL_STATUS_NO_ESTIMATE where no term has a 300 or a 100 on a 100
// window wider than its 300 window (a term whose two are alike adds 0).
int32_t CoreEstimateOver(const PlayTerm* terms, size_t count, EstimateRange* range);

}  // namespace dorvel_internal::library
