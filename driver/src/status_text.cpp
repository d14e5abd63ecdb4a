/*
 * Turns a solver status code into a fixed English phrase through one stateless switch.
 */
#include "status_text.h"

#include "dorvel/solver.h"

namespace console {

// Each path returns a string literal, so the result is never null, stays valid for the whole run
// and must not be freed.
const char* StatusText(int32_t status) {
  switch (status) {
    case kStatusPositionOutOfRange:
      return "a position out of range or a failed integer power";
    case kStatusOutOfMemory:
      return "out of memory";
    case kStatusUnresolved:
      return "a runtime function was not resolved";
    case kStatusBadArguments:
      return "a runtime function rejected its arguments";
    case kStatusOrderingNoMemory:
      return "no memory for the ranking of the points";
    case kStatusNotInitialized:
      return "the solver module is not initialised";
    case kStatusHalvingNoEnd:
      return "the model stays above the target down to 0, so the halving has no end";
    case kStatusSecantNoProgress:
      return "the secant steps stopped making progress";
    case kStatusNoNumber:
      return "the model or the secant steps gave no number";
    // A status added to the solver without a case here still gives printable text.
    default:
      return "unknown status";
  }
}

}  // namespace console
