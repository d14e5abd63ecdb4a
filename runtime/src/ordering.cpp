// Placeholder until Ordering lands.
#include "internal.h"
namespace dorvel::runtime {
int32_t Ordering(RuntimeContext, int64_t, void**, void*) { return kStatusBadArguments; }
}  // namespace dorvel::runtime
