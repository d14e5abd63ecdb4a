#include "exit_status.h"

#include <cmath>

namespace dorvel_internal::console {

int32_t ExitStatusOf(double result) {
  // Converting a double outside the int32_t range is undefined, so the range
  // is checked on the truncated value first; NaN fails both comparisons.
  const double truncated = std::trunc(result);
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(truncated);
}

}  // namespace dorvel_internal::console
