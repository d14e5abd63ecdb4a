// Placeholder until the C entry of the number reader lands.
#include "dorvel/dorvel.h"

extern "C" DORVEL_API int32_t dorvel_read_number(const char*, size_t, unsigned, double*) {
  return DORVEL_STATUS_UNRESOLVED;
}
