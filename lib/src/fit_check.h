// Whether normal errors explain a play's split of judgements: the
// likelihood-ratio test of the fitted model against the counts' own
// proportions (the saturated multinomial).
#pragma once

#include <cstdint>

#include "estimate_search.h"

namespace dorvel_internal::library {

struct FitCheck {
  int32_t df;  // 0 where no check is possible; statistic and p are then NaN
  double statistic, p;
};

// The check of the play against the model at its estimate, whose
// log-likelihood is `fitted` (EstimateRange::log_likelihood). Its degrees
// of freedom are the judgements that the windows allow (the 300, 100 and 50
// bands of non-zero width, and the misses where they are counted) less the
// one fitted deviation and the one fixed total; a play with fewer than two
// kinds of judgement has no check: any deviation near 0 (or unbounded)
// explains it.
FitCheck CheckFit(const PlayTerm& play, bool count_misses, double fitted);

}  // namespace dorvel_internal::library
