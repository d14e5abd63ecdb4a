// Placeholder until the fit check lands.
#include "dorvel/dorvel.h"

extern "C" DORVEL_API int32_t dorvel_estimate_fit(double, double, double, double, double, double,
                                                  double, int, dorvel_estimate_result*) {
  return DORVEL_STATUS_UNRESOLVED;
}
