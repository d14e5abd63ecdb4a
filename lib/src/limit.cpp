// Placeholder until the limit lands: the API is declared, the answer is not yet.
#include "dorvel/dorvel.h"

extern "C" DORVEL_API int32_t dorvel_limit(double, double, double, double, double, double*) {
  return DORVEL_STATUS_UNRESOLVED;
}
