// The lattice of a play's scores and one circle's exponentially tilted
// distribution on it, shared by the tail's expansion and its inversion.
#pragma once

#include "score_tail.h"

namespace dorvel_internal::library {

// The judgements that can happen in a play (their scores and log chances),
// and the lattice low * n + span * j that their scores' sums lie on.
struct Support {
  int count = 0;
  int value[4];
  double log_p[4];
  int low = 6, high = 0, span = 0;
};

// One circle's tilted distribution at s: weights, log of the generating
// function, mean and central moments 2 to 5.
struct Tilted {
  double weight[4];
  double log_mgf, mean, m2, m3, m4, m5;
};

Support SupportOf(const CircleOdds& odds, double circles);
// The first score of the lattice at or above the threshold, in *first, and
// the tail where the lattice's ends alone settle it (0 past the top, 1 at
// or below the bottom, every circle's best judgement at the top); NaN
// where a method must sum it.
double TailAtTheEnds(const Support& support, double circles, double threshold, double* first);
Tilted TiltAt(const Support& support, double s);
// The s at which the tilted mean is `target`, or NaN.
double TiltFor(const Support& support, double target);
// n L(s) - s k, k = target.
double TiltedExponent(const Support& support, const Tilted& tilted, double s, double circles,
                      double target);

}  // namespace dorvel_internal::library
