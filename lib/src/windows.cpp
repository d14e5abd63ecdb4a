#include "windows.h"

#include <cfloat>

#include "dorvel/dorvel.h"

namespace dorvel_internal::library {

int32_t CheckWindowsOrder(double w300, double w100, double w50) {
  const bool out_of_order = w300 < 0 || w100 < w300 || w50 < w100;
  if (out_of_order) return DORVEL_STATUS_WINDOWS_OUT_OF_ORDER;
  return DORVEL_OK;
}

int32_t CheckPlayWindows(const Counts& counts, double w300, double w100, double w50) {
  // Written so that NaN fails too.
  const bool in_order = 0 <= w300 && w300 <= w100 && w100 <= w50 && 0 < w50 && w50 <= DBL_MAX;
  const bool empty_bands_unjudged = (w300 != 0 || counts.n300 == 0) &&
                                    (w100 != w300 || counts.n100 == 0) &&
                                    (w50 != w100 || counts.n50 == 0);
  if (!in_order || !empty_bands_unjudged) return DORVEL_STATUS_WINDOWS_OUT_OF_ORDER;
  return DORVEL_OK;
}

}  // namespace dorvel_internal::library
