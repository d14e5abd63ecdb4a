// Placeholder until the tolerant comparison lands.
#include "internal.h"
namespace dorvel::runtime {
int32_t CompareReals(int32_t, double, int64_t, const double*) { return 0; }
int32_t CompareComplex(int32_t, double, int64_t, const double*, int32_t*) {
  return kStatusBadArguments;
}
}  // namespace dorvel::runtime
