// The log-likelihood of a play's judgement counts under normal hit errors,
// as a function of t = log x, where 1/x is the deviation in the windows'
// unit: a hit lands within a window w with probability erf(w*x/sqrt(2)).
#pragma once

#include "counts.h"

namespace dorvel_library {

class Likelihood {
 public:
  // Windows 0 < w300 < w100 < w50. With count_misses the misses add
  // nmiss*log(Pmiss) and the hits are not conditioned on the 50 window.
  Likelihood(const Counts& counts, double w300, double w100, double w50, bool count_misses);

  // The log-likelihood at t, a count of 0 leaving its term out; -inf
  // where the counts are impossible (or the terms underflow).
  double At(double t) const;

  // The derivative of At along t, in closed form: its sign tells on which
  // side of the top t lies, to the last digits where At itself is flat.
  double SlopeAt(double t) const;

 private:
  Counts counts_;
  bool count_misses_;
  // log(w / sqrt(2)) for each window, so that erf's argument exp(t + that)
  // neither overflows nor underflows before erf does.
  double log_scaled_[3];
};

}  // namespace dorvel_library
