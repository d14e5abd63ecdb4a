// Counts to accuracy. Every count is a whole double of at most 2^53 / 6 in
// total, so each sum and product below is exact and the one division is
// the only rounding.
#include "counts.h"

#include <cmath>

#include "dorvel/dorvel.h"
#include "float_state.h"

namespace dorvel_internal::library {

int32_t CheckCounts(const Counts& counts, double* circles) {
  const double each[] = {counts.n300, counts.n100, counts.n50, counts.nmiss};
  // A count that is not whole is the first fault, wherever it stands.
  for (const double count : each) {
    // Written so that NaN fails too.
    if (!(count >= 0 && count < INFINITY) || std::floor(count) != count) {
      return DORVEL_STATUS_COUNTS_NOT_WHOLE;
    }
  }
  for (const double count : each) {
    if (count > DORVEL_MAX_COUNTED_CIRCLES) return DORVEL_STATUS_COUNTS_TOO_MANY;
  }
  // Each count is below 2^51, so the sum of four is exact.
  const double total = ((counts.n300 + counts.n100) + counts.n50) + counts.nmiss;
  if (total == 0) return DORVEL_STATUS_COUNTS_ALL_ZERO;
  if (total > DORVEL_MAX_COUNTED_CIRCLES) return DORVEL_STATUS_COUNTS_TOO_MANY;
  *circles = total;
  return DORVEL_OK;
}

}  // namespace dorvel_internal::library

extern "C" DORVEL_API int32_t dorvel_counts_accuracy(double n300, double n100, double n50,
                                                     double nmiss, double* accuracy,
                                                     double* circles) {
  if (accuracy == nullptr || circles == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  const dorvel_internal::library::ConsoleFloatState float_state;
  double total;
  const int32_t status = dorvel_internal::library::CheckCounts({n300, n100, n50, nmiss}, &total);
  if (status != DORVEL_OK) return status;
  // Whole numbers up to 6 * total <= 2^53: exact. Counts of -0 are 0, and
  // so is their accuracy (not -0).
  double points = (6 * n300 + 2 * n100) + n50;
  if (points == 0) points = 0;
  *accuracy = points / (6 * total);
  *circles = total;
  return DORVEL_OK;
}
