// The maximum-likelihood deviation of one play and its 99% range: the
// search of estimate_search.h over a sum of one term.
#include "dorvel/dorvel.h"
#include "estimate_search.h"
#include "float_state.h"

extern "C" DORVEL_API int32_t dorvel_estimate(double n300, double n100, double n50, double nmiss,
                                              double w300, double w100, double w50,
                                              int count_misses, double* deviation, double* low,
                                              double* high) {
  using namespace dorvel_internal::library;
  if (deviation == nullptr || low == nullptr || high == nullptr) {
    return DORVEL_STATUS_BAD_ARGUMENTS;
  }
  const ConsoleFloatState float_state;
  const PlayTerm play{{n300, n100, n50, nmiss}, w300, w100, w50};
  if (const int32_t status = CheckPlayTerm(play); status != DORVEL_OK) return status;
  EstimateRange range;
  if (const int32_t status = EstimateOver(&play, 1, count_misses != 0, &range);
      status != DORVEL_OK) {
    return status;
  }
  *deviation = range.deviation;
  *low = range.low;
  *high = range.high;
  return DORVEL_OK;
}
