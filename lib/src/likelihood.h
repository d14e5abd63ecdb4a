// The log-likelihood of plays' judgement counts under normal hit errors, as
// a function of t = log x, where 1/x is the deviation in the windows' unit:
// a hit lands within a window w with probability erf(w*x/sqrt(2)). Several
// plays sharing one deviation add their log-likelihoods, in the order given.
#pragma once

#include <cstddef>

#include "estimate_search.h"

namespace dorvel_internal::library {

// The terms that a search runs over, without a copy: the plays as given, or
// their CoreTerm, leaving out the plays whose 300s and 100s do not split
// (no 300 and no 100, or a 100 window no wider than the 300).
class Terms {
 public:
  Terms(const PlayTerm* plays, size_t count, bool core)
      : plays_(plays), count_(count), core_(core) {}

  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (size_t i = 0; i < count_; ++i) {
      if (!core_) {
        visit(plays_[i]);
      } else if (Splits(plays_[i])) {
        visit(CoreTerm(plays_[i]));
      }
    }
  }

 private:
  static bool Splits(const PlayTerm& play) {
    return play.w300 < play.w100 && play.counts.n300 + play.counts.n100 > 0;
  }

  const PlayTerm* plays_;
  size_t count_;
  bool core_;
};

// The likelihood's value and its first two derivatives along t.
struct LikelihoodAt {
  double value, slope, curvature;
};

class Likelihood {
 public:
  // Each term's windows 0 <= w300 <= w100 <= w50, 0 < w50, a band of zero
  // width only where its count is 0. With count_misses the misses add
  // nmiss*log(Pmiss) and the hits are not conditioned on the 50 window.
  // The terms must outlive the likelihood.
  Likelihood(const Terms& terms, bool count_misses) : terms_(terms), count_misses_(count_misses) {}

  // The log-likelihood at t, a count of 0 leaving its term out; -inf where
  // the counts are impossible (or the terms underflow). Its slope and
  // curvature in closed form: the slope's sign tells on which side of the
  // top t lies, to the last digits where the value itself is flat.
  LikelihoodAt At(double t) const;

 private:
  Terms terms_;
  bool count_misses_;
};

}  // namespace dorvel_internal::library
