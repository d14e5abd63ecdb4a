// The log-likelihood of plays' judgement counts under normal hit errors, as
// a function of t = log x, where 1/x is the deviation in the windows' unit:
// a hit lands within a window w with probability erf(w*x/sqrt(2)). Several
// plays sharing one deviation add their log-likelihoods, in the order given.
#pragma once

#include <cstddef>
#include <vector>

#include "estimate_search.h"

namespace dorvel_library {

// The likelihood's value and its first two derivatives along t.
struct LikelihoodAt {
  double value, slope, curvature;
};

class Likelihood {
 public:
  // Each term's windows 0 <= w300 <= w100 <= w50, 0 < w50, a band of zero
  // width only where its count is 0. With count_misses the misses add
  // nmiss*log(Pmiss) and the hits are not conditioned on the 50 window.
  Likelihood(const PlayTerm* terms, size_t count, bool count_misses);

  // The log-likelihood at t, a count of 0 leaving its term out; -inf where
  // the counts are impossible (or the terms underflow). Its slope and
  // curvature in closed form: the slope's sign tells on which side of the
  // top t lies, to the last digits where the value itself is flat.
  LikelihoodAt At(double t) const;

 private:
  struct Term {
    Counts counts;
    // log(w / sqrt(2)) for each window, so that erf's argument exp(t + that)
    // neither overflows nor underflows before erf does.
    double log_scaled[3];
  };
  std::vector<Term> terms_;
  bool count_misses_;
};

}  // namespace dorvel_library
