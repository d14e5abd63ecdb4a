// Placeholder until MaxRG lands.
#include "internal.h"
namespace dorvel::runtime {
int32_t MaxRG(RuntimeContext, int64_t, void**, void*) { return kStatusBadArguments; }
}  // namespace dorvel::runtime
