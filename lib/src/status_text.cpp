// What each status means: one table for the library and the console
// program, so that their words cannot drift apart.
#include "dorvel/dorvel.h"

extern "C" DORVEL_API const char* dorvel_status_text(int32_t status) {
  switch (status) {
    case DORVEL_OK:
      return "success";
    case DORVEL_STATUS_POSITION_OR_POWER:
      return "a position out of range or a failed integer power";
    case DORVEL_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case DORVEL_STATUS_UNRESOLVED:
      return "a runtime function was not resolved";
    case DORVEL_STATUS_BAD_ARGUMENTS:
      return "a runtime function rejected its arguments";
    case DORVEL_STATUS_RANKING_NO_MEMORY:
      return "no memory for the ranking of the points";
    case DORVEL_STATUS_NOT_INITIALIZED:
      return "the solver module is not initialised";
    case DORVEL_STATUS_HALVING_NO_END:
      return "the model stays above the target down to 0, so the halving has no end";
    case DORVEL_STATUS_SECANT_NO_PROGRESS:
      return "the secant steps stopped making progress";
    case DORVEL_STATUS_NO_NUMBER:
      return "the model or the secant steps gave no number";
    default:
      return "unknown status";
  }
}
