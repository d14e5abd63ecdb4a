// The chance that a play's score reaches a threshold: with hit errors
// normal, each circle scores 6 (a 300), 2 (a 100), 1 (a 50) or 0 (a miss)
// independently, and a play over n circles scores K = 6 n300 + 2 n100 +
// n50, a whole number from 0 to 6n. The tail P(K >= k) is summed exactly
// where that is cheap, and by a tilted lattice expansion (below) where it
// is not; each is exposed for the tests that hold one against the other.
#pragma once

#include "judgements.h"

namespace dorvel_internal::library {

// One circle's judgements, with the complement of a 300 formed from erfc
// (1 - P(300) would lose its digits where 300s are nearly certain).
struct CircleOdds {
  Judgements p;
  JudgementLogs logs;  // -inf for a judgement that cannot happen
  double non300;
};

// The odds at t = log x, the deviation being 1/x, for the windows' ScaledLog.
CircleOdds CircleOddsAt(double t, double scaled300, double scaled100, double scaled50);

// P(K >= threshold) over `circles` circles (whole, above 0), to a relative
// 1e-6 or better wherever it is above 1e-20.
double ScoreTail(const CircleOdds& odds, double circles, double threshold);

// The exact sum, in about (6 circles - threshold)^2 / 8 steps.
double ExactScoreTail(const CircleOdds& odds, double circles, double threshold);

// The sum over the counts of the judgements that are rare in this play
// (expected fewer than 40 times), each term the tail of the others over
// the circles left; NaN where no judgement is rare, or none is not.
double ConditionedScoreTail(const CircleOdds& odds, double circles, double threshold);

// The expansion, or NaN where it does not hold to that accuracy (too few
// circles, or a score whose lattice is lumpy because a judgement is rare).
double ExpandedScoreTail(const CircleOdds& odds, double circles, double threshold);

// The inversion of the score's generating function, or NaN where its
// aliases' bounds do not come under 1e-10 of the tail, or its rounding's
// under 1e-8 (its terms cancelling).
double InvertedScoreTail(const CircleOdds& odds, double circles, double threshold);

}  // namespace dorvel_internal::library
