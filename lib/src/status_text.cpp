// What each status means: one table for the library and the console
// program, so that their words cannot drift apart.
#include "dorvel/dorvel.h"

extern "C" DORVEL_API const char* dorvel_status_text(int32_t status) {
  switch (status) {
    case DORVEL_OK:
      return "success";
    case DORVEL_STATUS_POSITION_OR_POWER:
      return "an internal fault of dorvel (a list position out of range or a failed power); please "
             "report it with the inputs";
    case DORVEL_STATUS_OUT_OF_MEMORY:
      return "there was not enough memory";
    case DORVEL_STATUS_UNRESOLVED:
      return "dorvel is incomplete: a function that the solver needs is missing; please report it";
    case DORVEL_STATUS_BAD_ARGUMENTS:
      return "an internal fault of dorvel (a runtime function refused its arguments); please "
             "report it with the inputs";
    case DORVEL_STATUS_RANKING_NO_MEMORY:
      return "there was not enough memory to rank the trial points";
    case DORVEL_STATUS_NOT_INITIALIZED:
      return "an internal fault of dorvel (the solver was used before it was set up); please "
             "report it";
    case DORVEL_STATUS_HALVING_NO_END:
      return "no timing deviation, however large, brings the average score down to the target";
    case DORVEL_STATUS_SECANT_NO_PROGRESS:
      return "the search found no timing deviation that reaches the target: it lies above what "
             "these windows allow";
    case DORVEL_STATUS_NO_NUMBER:
      return "the computation gave no number: an input is not a number, the number of circles is "
             "not above 0, or the target lies out of reach";
    case DORVEL_STATUS_EVERY_DEVIATION_MEETS_TARGET:
      return "every deviation meets this target";
    case DORVEL_STATUS_COUNTS_NOT_WHOLE:
      return "the judgement counts must be whole numbers of 0 or more";
    case DORVEL_STATUS_COUNTS_ALL_ZERO:
      return "the judgement counts are all 0: there is no play to take an accuracy from";
    case DORVEL_STATUS_COUNTS_TOO_MANY:
      return "the judgement counts add up to more than 1501199875790165 circles, too many for an "
             "exact accuracy";
    case DORVEL_STATUS_NO_ESTIMATE:
      return "there are no hits to estimate the timing deviation from (counting the misses "
             "gives a lower end)";
    case DORVEL_STATUS_WINDOWS_OUT_OF_ORDER:
      return "the windows must be above 0 and in increasing order (MS300 below MS100 below "
             "MS50) for an estimate";
    default:
      return "unknown status";
  }
}
