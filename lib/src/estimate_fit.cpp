// The estimate with everything the counts say beside it: the core estimate
// from the 300/100 split and the fit check.
#include <cmath>

#include "dorvel/dorvel.h"
#include "estimate_search.h"
#include "fit_check.h"
#include "float_state.h"

extern "C" DORVEL_API int32_t dorvel_estimate_fit(double n300, double n100, double n50,
                                                  double nmiss, double w300, double w100,
                                                  double w50, int count_misses,
                                                  dorvel_estimate_result* result) {
  using namespace dorvel_internal::library;
  if (result == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  const ConsoleFloatState float_state;
  const PlayTerm play{{n300, n100, n50, nmiss}, w300, w100, w50};
  if (const int32_t status = CheckPlayTerm(play); status != DORVEL_OK) return status;
  EstimateRange overall;
  if (const int32_t status = EstimateOver(&play, 1, count_misses != 0, &overall);
      status != DORVEL_OK) {
    return status;
  }
  EstimateRange core;
  const int32_t core_status = CoreEstimateOver(&play, 1, &core);
  const FitCheck fit = CheckFit(play, count_misses != 0, overall.log_likelihood);

  result->deviation = overall.deviation;
  result->low = overall.low;
  result->high = overall.high;
  const bool has_core = core_status == DORVEL_OK;
  result->core = has_core ? core.deviation : NAN;
  result->core_low = has_core ? core.low : NAN;
  result->core_high = has_core ? core.high : NAN;
  result->core_status = core_status;
  result->fit_df = fit.df;
  result->fit_statistic = fit.statistic;
  result->fit_p = fit.p;
  return DORVEL_OK;
}
